-- First Steps: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("terrain_floor", "$3300", "$3301")
Tutorial.Hint {
    title = "$3200", text = "$3201",
    point = { 520, 550 },
}
