-- The message box every loaded screen binds to.
miscellaneous = { screen_bounds = { 1024, 768 } }

widgets = {
    {
        name = "MessageBox", position = { 312, 284 }, width = 400, height = 200, visible = false, enabled = false,
        parent_ext = {
            children = {
                { name = "MessageBoxText", position = { 200, 60 }, width = 360, height = 20,
                  text_ext = { font = "default", text = "", style = "centre" } },
                { name = "MessageBoxOk", position = { 100, 150 }, width = 100, height = 40, button_ext = {},
                  text_ext = { font = "default", text = "OK" } },
                { name = "MessageBoxCancel", position = { 300, 150 }, width = 100, height = 40, button_ext = {},
                  text_ext = { font = "default", text = "Cancel" } },
                { name = "MessageBoxRetry", position = { 300, 150 }, width = 100, height = 40, button_ext = {},
                  text_ext = { font = "default", text = "Retry" } },
            },
        },
        modal_ext = {},
    },
}
