-- Scary Berries: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("treat_scary", "$3310", "$3311")
Tutorial.Hint {
    title = "$3206", text = "$3207",
    point = { 240, 578 },
}
