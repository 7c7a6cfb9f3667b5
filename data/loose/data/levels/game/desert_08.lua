-- Runaway Cart: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("cart", "$3012", "$3013")
Tutorial.Hint {
    title = "$2916", text = "$2917",
    point = { 920, 500 },
}
