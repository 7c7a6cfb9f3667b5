-- Dispatch tests: two buttons side by side, a panel with a child, a dialog and the message box.
miscellaneous = { screen_bounds = { 1024, 768 } }

widgets = {
    { name = "A", position = { 100, 100 }, width = 100, height = 50 },
    { name = "B", position = { 300, 100 }, width = 100, height = 50 },
    { name = "Overlap", position = { 150, 100 }, width = 100, height = 50 },
    {
        name = "Panel", position = { 500, 300 }, width = 300, height = 200,
        parent_ext = {
            children = {
                { name = "Inner", position = { 10, 10 }, width = 50, height = 20 },
                {
                    name = "Box", position = { 100, 50 }, width = 100, height = 100,
                    parent_ext = { children = { { name = "Deep", position = { 10, 10 }, width = 20, height = 20 } } },
                },
            },
        },
    },
    {
        name = "Dialog", position = { 200, 400 }, width = 300, height = 200, visible = false, enabled = false,
        parent_ext = {
            children = {
                { name = "DialogOk", position = { 20, 20 }, width = 80, height = 30, button_ext = {} },
            },
        },
        modal_ext = { fade_colour = { r = 255 } },
    },
}
