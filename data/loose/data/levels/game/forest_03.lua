-- Uphill: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("terrain_ramp20", "$3302", "$3303")
Tutorial.Hint {
    title = "$3202", text = "$3203",
    point = { 500, 540 },
}
