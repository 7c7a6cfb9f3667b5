-- Updraft: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("fan", "$3314", "$3315")
Tutorial.Hint {
    title = "$3220", text = "$3221",
    point = { 460, 584 },
}
