-- Button tests.
miscellaneous = { screen_bounds = { 1024, 768 } }

widgets = {
    {
        name = "Plain", position = { 100, 100 }, width = 100, height = 40,
        button_ext = {}, text_ext = { font = "default", text = "Plain" },
        sound_ext = { enter = { patch = "in" }, leave = { patch = "out" }, click = { patch = "click", volume = 0.5 } },
    },
    { name = "OnUp", position = { 300, 100 }, width = 100, height = 40, button_ext = { activate_on_up = true } },
    { name = "Wobbly", position = { 500, 100 }, width = 100, height = 40, button_ext = { wobble_period = 2 } },
    {
        name = "Custom", position = { 700, 100 }, width = 100, height = 40,
        button_ext = { over_growth = 1.2, under_growth = 0.5, additional_scale = 2, click_down_time = 0.2, click_up_time = 0.3 },
    },
    { name = "Focus", position = { 100, 200 }, width = 100, height = 40, button_ext = { autofocusing = true } },
    { name = "Card", position = { 100, 300 }, width = 100, height = 40, button_ext = { over_growth = 1.05 }, sprite_ext = {} },
    { name = "Noisy", position = { 300, 200 }, width = 100, height = 40, sound_ext = { enter = { patch = "in" }, click = { volume = 3 } } },
    {
        name = "Strip", position = { 500, 300 }, width = 300, height = 300,
        parent_ext = { children = { { name = "Item", position = { 0, 0 }, width = 100, height = 100, button_ext = {} } } },
    },
    {
        name = "Dialog", position = { 200, 500 }, width = 300, height = 100, visible = false, enabled = false,
        parent_ext = { children = { { name = "Inside", position = { 10, 10 }, width = 50, height = 30, button_ext = {} } } },
        modal_ext = {},
    },
}
