-- Uphill: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("terrain_ramp20", "$3002", "$3003")
Tutorial.Hint {
    title = "$2902", text = "$2903",
    point = { 500, 540 },
}
