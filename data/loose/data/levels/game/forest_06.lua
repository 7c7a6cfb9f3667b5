-- Happy Ledge: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("emotion_platform", "$3306", "$3307")
Tutorial.Hint {
    title = "$3208", text = "$3209",
    point = { 483, 592 },
}
