-- Turn Around: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("terrain_wall", "$3304", "$3305")
Tutorial.Hint {
    title = "$3204", text = "$3205",
    point = { 560, 560 },
}
