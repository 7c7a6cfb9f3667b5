-- Float Up: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("antigravity", "$3022", "$3023")
Tutorial.Hint {
    title = "$2924", text = "$2925",
    point = { 300, 185 },
    at = { 770, 300 },
}
