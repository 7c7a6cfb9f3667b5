-- Widget tests: a hidden widget with a child over another root, and two widgets named OK.
miscellaneous = { screen_bounds = { 1024, 768 } }

widgets = {
    {
        name = "Hidden", position = { 0, 0 }, width = 100, height = 100, visible = false,
        parent_ext = { children = { { name = "HiddenChild", position = { 50, 50 }, width = 10, height = 10 } } },
    },
    { name = "Under", position = { 0, 0 }, width = 100, height = 100 },
    {
        name = "Group", position = { 200, 0 }, width = 100, height = 100,
        parent_ext = { children = { { name = "OK", position = { 0, 0 }, width = 10, height = 10 } } },
    },
    { name = "Ok", position = { 400, 0 }, width = 10, height = 10 },
}
