-- Object widget tests: a button that waits for its object's click motion.
miscellaneous = { screen_bounds = { 1024, 768 } }

widgets = {
    {
        name = "Waiting", position = { 200, 200 }, width = 20, height = 10,
        button_ext = { wait_for_motion = true }, object_ext = { object = "gadget", hit_region = false },
        sound_ext = { click = { patch = "click" } },
    },
}
