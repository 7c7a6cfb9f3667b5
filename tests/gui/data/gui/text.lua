-- Text tests: two edit boxes inside a dialog and one outside.
miscellaneous = { screen_bounds = { 1024, 768 } }

widgets = {
    {
        name = "EditDialog", position = { 100, 100 }, width = 600, height = 300, visible = false, enabled = false,
        parent_ext = {
            children = {
                { name = "Edit", position = { 10, 10 }, width = 300, height = 20,
                  text_ext = { font = "default", can_edit = true, max_length = 200 } },
                { name = "EditMulti", position = { 10, 50 }, width = 300, height = 20,
                  text_ext = { font = "default", can_edit = true, multiline = true } },
            },
        },
        modal_ext = {},
    },
    { name = "Outside", position = { 100, 500 }, width = 300, height = 20, text_ext = { font = "default", can_edit = true } },
}
