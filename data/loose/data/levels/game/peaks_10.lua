-- Float Up: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("antigravity", "$3322", "$3323")
Tutorial.Hint {
    title = "$3224", text = "$3225",
    point = { 300, 185 },
    at = { 770, 300 },
}
