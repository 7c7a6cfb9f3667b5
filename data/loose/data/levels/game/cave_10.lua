-- Berry Pull: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("vortex", "$3318", "$3319")
Tutorial.Hint {
    title = "$3222", text = "$3223",
    point = { 435, 580 },
}
