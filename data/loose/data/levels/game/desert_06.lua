-- Bitter Berries: the level's script, written by tools/levels/make_levels.py. It runs on
-- DATA:gui/level_script.lua, which shows the new item and the hint panel.
Tutorial.NewItem("treat_scary", "$3010", "$3011")
Tutorial.Hint {
    title = "$2906", text = "$2907",
    point = { 240, 578 },
}
