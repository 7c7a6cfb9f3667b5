-- Turn Around: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("terrain_wall", "$3004", "$3005")
Tutorial.Hint {
    title = "$2904", text = "$2905",
    point = { 560, 560 },
}
