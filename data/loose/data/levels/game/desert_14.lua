-- Tailwind: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.Hint {
    title = "$3228", text = "$3229",
    point = { 470, 584 },
}
