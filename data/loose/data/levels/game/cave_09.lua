-- Blast Through: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("bomb", "$3016", "$3017")
Tutorial.Hint {
    title = "$2926", text = "$2927",
    point = { 500, 540 },
}
