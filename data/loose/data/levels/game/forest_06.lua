-- Happy Ledge: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("emotion_platform", "$3006", "$3007")
Tutorial.Hint {
    title = "$2908", text = "$2909",
    point = { 483, 592 },
}
