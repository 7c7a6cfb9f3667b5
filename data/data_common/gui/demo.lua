-- The widget toolkit's demo: one screen that shows every widget extension. Start the game with
-- "-screen demo" to see it. The names starting with "Demo" are bound to actions by the
-- screen viewer; the "MessageBox" widgets are the screen's message box.
miscellaneous = { screen_bounds = { 1024, 768 } }

local ink = { r = 60, g = 30, b = 10, alpha = 255 }
local light = { r = 255, g = 250, b = 235, alpha = 255 }

-- A button drawn with the three-frame button animation and a centred label.
local function button(name, x, y, label, extra)
    local w = {
        name = name, position = { x, y },
        button_ext = { over_growth = 1.1 },
        anim_ext = { animation = "gui/button.anim", do_not_animate = true },
        text_ext = { font = "default", text = label, style = "centre centy", colour = ink },
        sound_ext = { enter = { patch = "vrik2/GUI/mouseOver" }, leave = { patch = "vrik2/GUI/mouseOut" },
                      click = { patch = "vrik2/GUI/click" } },
    }
    for k, v in pairs(extra or {}) do w[k] = v end
    return w
end

local function label(name, x, y, text, font)
    return { name = name, position = { x, y },
             text_ext = { font = font or "default", text = text, style = "centre centy dropshadow",
                          colour = light, dropshadow_distance = 2 } }
end

local function panel(name, x, y, picture, w, h)
    return { name = name, position = { x, y }, width = w, height = h,
             hit_top_left = { -w / 2, -h / 2 }, hit_bottom_right = { w / 2, h / 2 },
             sprite_ext = { sprite = "DATA:animations/gui/" .. picture } }
end

local listItems = {}
for i = 1, 20 do listItems[i] = "Item " .. i end

widgets = {
    label("DemoTitle", 512, 36, "$1200", "title"),
    label("DemoStatus", 512, 736, "$1215"),

    -- Buttons, a tooltip and a lamp the third button switches.
    button("DemoShowMessage", 150, 150, "$1201", {
        tooltip_ext = {
            delay = 0.6, offset = { 0, 50 }, padding = { 8, 6 },
            widget = { name = "DemoTip", width = 10, height = 10,
                       text_ext = { font = "default", text = "$1214", style = "centre centy", colour = ink } },
        },
    }),
    button("DemoOpenDialog", 150, 220, "$1202"),
    button("DemoLampButton", 150, 290, "$1203"),
    { name = "DemoLamp", position = { 280, 290 }, visible = false,
      sprite_ext = { sprite = "DATA:animations/gui/pip.png", scale = { 3, 3 }, background_colour = { r = 220, g = 30, b = 30 } } },

    -- A box to drag around.
    { name = "DemoDrag", position = { 150, 450 }, width = 48, height = 48,
      hit_top_left = { -24, -24 }, hit_bottom_right = { 24, 24 },
      sprite_ext = { sprite = "DATA:animations/gui/thumb.png", scale = { 2, 2 } }, drag_ext = {} },
    label("DemoDragLabel", 150, 500, "$1204"),

    -- A list with a scroll bar and pips.
    {
        name = "DemoList", position = { 380, 110 }, width = 200, height = 300,
        parent_ext = {
            children = {
                {
                    name = "DemoListBar", position = { 215, 0 }, width = 24, height = 300,
                    parent_ext = {
                        children = {
                            { name = "DemoListThumb", width = 24, height = 24, hit_top_left = { -12, -12 },
                              hit_bottom_right = { 12, 12 }, drag_ext = {},
                              sprite_ext = { sprite = "DATA:animations/gui/thumb.png" } },
                        },
                    },
                    scrollbar_ext = { scroller = "DemoListThumb", start_point = { 0.5, 0.04 }, end_point = { 0.5, 0.96 },
                                      pip_anim = "gui/pip.png" },
                },
            },
        },
        listbox_ext = {
            scrollbar = "DemoListBar", item_offset = { 100, 10 }, item_repeat_offset = 6,
            font = "default", colour = ink, hover_colour = { r = 180, g = 60, b = 20 }, selected_colour = ink,
            items = listItems,
        },
    },

    -- Below the list (later roots are drawn first).
    panel("DemoListBack", 480, 260, "list.png", 220, 300),

    -- A radio group of three.
    {
        name = "DemoRadio", position = { 770, 150 }, width = 10, height = 10,
        parent_ext = {
            children = {
                button("DemoRadioA", -90, 0, "A", { anim_ext = { animation = "gui/button.anim", animation_disabled = "gui/button_2.png", do_not_animate = true, additional_scale = 0.5 } }),
                button("DemoRadioB", 0, 0, "B", { anim_ext = { animation = "gui/button.anim", animation_disabled = "gui/button_2.png", do_not_animate = true, additional_scale = 0.5 } }),
                button("DemoRadioC", 90, 0, "C", { anim_ext = { animation = "gui/button.anim", animation_disabled = "gui/button_2.png", do_not_animate = true, additional_scale = 0.5 } }),
            },
        },
        radio_ext = { items = { "DemoRadioA", "DemoRadioB", "DemoRadioC" }, index = 0 },
    },

    -- A ring that pops open; its centre button shows or hides one item.
    {
        name = "DemoRing", position = { 780, 420 }, width = 10, height = 10,
        parent_ext = {
            children = {
                button("DemoRingToggle", 0, 0, "$1205", { anim_ext = { animation = "gui/button.anim", do_not_animate = true, additional_scale = 0.6 } }),
                { name = "DemoRing1", button_ext = {}, anim_ext = { animation = "gui/thumb.png" } },
                { name = "DemoRing2", button_ext = {}, anim_ext = { animation = "gui/thumb.png" } },
                { name = "DemoRing3", button_ext = {}, anim_ext = { animation = "gui/thumb.png" } },
                { name = "DemoRing4", button_ext = {}, anim_ext = { animation = "gui/thumb.png" } },
                { name = "DemoRing5", button_ext = {}, anim_ext = { animation = "gui/thumb.png" } },
            },
        },
        radial_ext = { radius = 90, items = { "DemoRing1", "DemoRing2", "DemoRing3", "DemoRing4", "DemoRing5" } },
    },

    -- An animation that pulses, a game object and a sprite on a coloured square.
    { name = "DemoSpinner", position = { 420, 600 },
      anim_ext = { animation = "gui/spinner.anim", custom_fps = 20, pulse_scale = 1.3, pulse_speed = 0.6 } },
    label("DemoSpinnerLabel", 420, 650, "$1206"),
    { name = "DemoObject", position = { 600, 600 }, width = 48, height = 48, object_ext = { object = "walker" } },
    label("DemoObjectLabel", 600, 650, "$1207"),
    { name = "DemoSprite", position = { 780, 600 },
      sprite_ext = { sprite = "DATA:images/ball.png", background_colour = { r = 255, g = 240, b = 200, alpha = 200 } } },
    label("DemoSpriteLabel", 780, 650, "$1208"),

    -- A dialog with an edit box.
    {
        name = "DemoDialog", position = { 512, 450 }, width = 400, height = 260, visible = false, enabled = false,
        hit_top_left = { -200, -130 }, hit_bottom_right = { 200, 130 },
        parent_ext = {
            children = {
                { name = "DemoDialogTitle", position = { 0, -95 },
                  text_ext = { font = "title", text = "$1209", style = "centre centy", colour = ink } },
                { name = "DemoEdit", position = { -150, -42 }, width = 300, height = 20,
                  text_ext = { font = "default", can_edit = true, max_length = 290, colour = ink } },
                panel("DemoFieldBack", 0, -32, "field.png", 320, 36),
                { name = "DemoEditHint", position = { 0, 5 },
                  text_ext = { font = "default", text = "$1210", style = "centre centy", colour = ink } },
                button("DemoDialogMessage", -90, 75, "$1211"),
                button("DemoDialogClose", 90, 75, "$1212"),
            },
        },
        modal_ext = { fade_colour = { r = 0, g = 0, b = 0, alpha = 90 } },
        sprite_ext = { sprite = "DATA:animations/gui/panel.png" },
    },

    -- The screen's message box.
    {
        name = "MessageBox", position = { 512, 250 }, width = 400, height = 260, visible = false, enabled = false,
        hit_top_left = { -200, -130 }, hit_bottom_right = { 200, 130 },
        parent_ext = {
            children = {
                { name = "MessageBoxText", position = { 0, -40 }, width = 360, height = 40,
                  text_ext = { font = "default", text = "", style = "centre centy", colour = ink } },
                button("MessageBoxOk", -90, 75, "$7"),
                button("MessageBoxCancel", 90, 75, "$8"),
                button("MessageBoxRetry", 90, 75, "$1213"),
            },
        },
        modal_ext = {},
        sprite_ext = { sprite = "DATA:animations/gui/panel.png" },
    },
}
