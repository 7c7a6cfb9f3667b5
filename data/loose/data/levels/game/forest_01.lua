-- First Steps: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("terrain_floor", "$3000", "$3001")
Tutorial.Hint {
    title = "$2900", text = "$2901",
    point = { 520, 550 },
}
