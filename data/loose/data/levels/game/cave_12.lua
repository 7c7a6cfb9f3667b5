-- Flyer Knock: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("reflector", "$3320", "$3321")
Tutorial.Hint {
    title = "$3218", text = "$3219",
    point = { 240, 385 },
    at = { 640, 190 },
}
