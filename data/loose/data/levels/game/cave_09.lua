-- Blast Through: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("bomb", "$3316", "$3317")
Tutorial.Hint {
    title = "$3226", text = "$3227",
    point = { 466, 574 },
}
