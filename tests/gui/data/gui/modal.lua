-- Modal tests: a plain dialog, one with sound and music switches, and one without children.
miscellaneous = { screen_bounds = { 1024, 768 } }

widgets = {
    { name = "Behind", position = { 0, 0 }, width = 1024, height = 768 },
    {
        name = "Dialog", position = { 200, 300 }, width = 400, height = 200, visible = false, enabled = false,
        parent_ext = {
            children = {
                { name = "DialogButton", position = { 20, 20 }, width = 80, height = 30, button_ext = {} },
                { name = "DialogText", position = { 20, 80 }, width = 200, height = 20 },
            },
        },
        modal_ext = { fade_colour = { r = 255 } },
    },
    {
        name = "Loud", position = { 100, 100 }, width = 300, height = 100, visible = false, enabled = false,
        parent_ext = { children = { { name = "LoudChild", position = { 10, 10 }, width = 10, height = 10 } } },
        modal_ext = {
            start_sound = "vrik2/GUI/dialog_open", stop_modal_sound_on_close = true, stop_music = true,
            fade_music = false, fade_colour = { r = 1, g = 2, b = 3, alpha = 4 },
        },
    },
    { name = "Lonely", position = { 0, 0 }, width = 10, height = 10, modal_ext = {} },
}
