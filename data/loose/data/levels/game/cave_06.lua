-- Shift the Trapdoor: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.Hint {
    title = "$3214", text = "$3215",
    point = { 600, 568 },
}
