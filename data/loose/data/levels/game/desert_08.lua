-- Runaway Cart: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("cart", "$3312", "$3313")
Tutorial.Hint {
    title = "$3216", text = "$3217",
    point = { 920, 500 },
}
