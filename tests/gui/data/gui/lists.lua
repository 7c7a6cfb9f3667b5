-- List, scroll bar, radial, radio, drag and tooltip tests.
miscellaneous = { screen_bounds = { 1024, 768 } }

local function item(n)
    return { name = "I" .. n, width = 200, height = 50, hit_top_left = { -100, -25 }, hit_bottom_right = { 100, 25 }, button_ext = {} }
end

widgets = {
    {
        name = "List", position = { 100, 100 }, width = 200, height = 300,
        parent_ext = {
            children = {
                item(0), item(1), item(2), item(3), item(4), item(5), item(6), item(7),
                { name = "Mask", position = { 0, 0 }, width = 200, height = 300 },
                {
                    name = "Bar", position = { 210, 0 }, width = 20, height = 300,
                    parent_ext = {
                        children = {
                            { name = "Thumb", width = 20, height = 20, hit_top_left = { -10, -10 }, hit_bottom_right = { 10, 10 }, drag_ext = {} },
                        },
                    },
                    scrollbar_ext = { scroller = "Thumb" },
                },
            },
        },
        listbox_ext = { scrollbar = "Bar", item_offset = { 100, 10 }, item_repeat_offset = 10, masks = { "Mask" } },
    },
    {
        name = "Scroll", position = { 700, 100 }, width = 20, height = 200,
        parent_ext = {
            children = {
                { name = "Knob", width = 20, height = 20, hit_top_left = { -10, -10 }, hit_bottom_right = { 10, 10 }, drag_ext = {} },
                { name = "Up", position = { 0, -30 }, width = 20, height = 20, button_ext = {} },
                { name = "Down", position = { 0, 210 }, width = 20, height = 20, button_ext = {} },
                { name = "Plain", position = { 0, 240 }, width = 20, height = 20 },
            },
        },
        scrollbar_ext = { range_start = 0, range_end = 10, scroller = "Knob", up_button = "Up", down_button = "Plain" },
    },
    {
        name = "Ring", position = { 500, 500 }, width = 10, height = 10,
        parent_ext = {
            children = {
                { name = "R1", width = 20, height = 20, button_ext = {} },
                { name = "R2", width = 20, height = 20, button_ext = {} },
                { name = "R3", width = 20, height = 20, button_ext = {} },
                { name = "R4", width = 20, height = 20, button_ext = {} },
            },
        },
        radial_ext = { radius = 100, items = { "R1", "r2", "Nope", "R3", "R4" } },
    },
    {
        name = "Group", position = { 0, 600 }, width = 300, height = 50,
        parent_ext = {
            children = {
                { name = "O1", position = { 0, 0 }, width = 40, height = 40, button_ext = {} },
                { name = "Label", position = { 50, 0 }, width = 40, height = 40 },
                { name = "O2", position = { 100, 0 }, width = 40, height = 40, button_ext = {} },
                { name = "O3", position = { 150, 0 }, width = 40, height = 40, button_ext = {} },
            },
        },
        radio_ext = { items = { "O1", "Label", "O2", "O3" }, index = 1 },
    },
    { name = "Draggable", position = { 400, 50 }, width = 50, height = 50, drag_ext = {} },
    {
        name = "Tipped", position = { 900, 700 }, width = 100, height = 40,
        tooltip_ext = {
            delay = 0.5, offset = { 50, 0 }, padding = { 5, 5 },
            widget = { name = "Tip", width = 200, height = 40, text_ext = { font = "default", text = "tip" } },
        },
    },
    { name = "Other", position = { 700, 700 }, width = 100, height = 40 },
}
