-- Animation tests: a bar with pixel hits over a plain floor.
miscellaneous = { screen_bounds = { 1024, 768 } }

widgets = {
    { name = "Bar", position = { 200, 200 }, anim_ext = { animation = "bar.anim", disable_collision_mask = false, do_not_animate = true } },
    { name = "Floor", position = { 0, 0 }, width = 1024, height = 768 },
}
