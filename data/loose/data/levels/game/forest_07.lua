-- Post Stop: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("attach_point", "$3308", "$3309")
Tutorial.Hint {
    title = "$3210", text = "$3211",
    point = { 560, 570 },
}
