-- Flyer Knock: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("reflector", "$3020", "$3021")
Tutorial.Hint {
    title = "$2918", text = "$2919",
    point = { 240, 385 },
    at = { 640, 190 },
}
