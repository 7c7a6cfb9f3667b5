-- Updraft: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("fan", "$3014", "$3015")
Tutorial.Hint {
    title = "$2920", text = "$2921",
    point = { 460, 584 },
}
