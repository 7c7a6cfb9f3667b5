-- Berry Pull: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("vortex", "$3018", "$3019")
Tutorial.Hint {
    title = "$2922", text = "$2923",
    point = { 435, 580 },
}
