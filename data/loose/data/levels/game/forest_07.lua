-- Post Stop: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("attach_point", "$3008", "$3009")
Tutorial.Hint {
    title = "$2910", text = "$2911",
    point = { 560, 570 },
}
