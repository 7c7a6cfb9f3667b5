-- Click the Trapdoor: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.Hint {
    title = "$3230", text = "$3231",
    point = { 600, 566 },
}
