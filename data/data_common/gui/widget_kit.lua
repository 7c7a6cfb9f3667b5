-- The widget makers the screen files share, taken into a screen with
-- include("DATA:gui/widget_kit.lua"). Each maker returns a new widget table; the fields of
-- `extra` replace the made ones of the same name, but a table for one of the made extensions
-- (`anim_ext`, `text_ext`, ...) changes only the settings it names: a button given a smaller
-- picture keeps taking clicks on the whole of it.
WidgetKit = {}
local kit = WidgetKit

kit.ink = { r = 60, g = 30, b = 10, alpha = 255 }
kit.light = { r = 255, g = 250, b = 235, alpha = 255 }

-- The menus' buttons sound on entering and on a click; the creator screens' on a click only.
kit.menuSounds = { enter = { patch = "vrik2/GUI/button_over" }, click = { patch = "vrik2/GUI/button_click" } }
kit.clickSounds = { click = { patch = "vrik2/GUI/click" } }

local function copy(value)
    if type(value) ~= "table" then return value end
    local result = {}
    for k, v in pairs(value) do result[k] = copy(v) end
    return result
end

local function merge(widget, extra)
    for k, v in pairs(extra or {}) do
        local made = widget[k]
        if type(v) == "table" and type(made) == "table" and string.sub(k, -4) == "_ext" then
            for setting, value in pairs(v) do made[setting] = value end
        else
            widget[k] = v
        end
    end
    return widget
end

-- A maker of 160 x 48 buttons, button(name, x, y, label, extra): the three-frame button
-- animation, a centred ink label, and `sounds` (menuSounds or clickSounds). The button's size and
-- the place it takes clicks are its picture's (the label alone sizes the widget to its text).
function kit.buttonMaker(sounds)
    return function(name, x, y, label, extra)
        return merge({
            name = name, position = { x, y }, width = 160, height = 48,
            hit_top_left = { -80, -24 }, hit_bottom_right = { 80, 24 },
            button_ext = { over_growth = 1.1 },
            anim_ext = { animation = "gui/button.anim", do_not_animate = true },
            text_ext = { font = "default", text = label, style = "centre centy", colour = kit.ink },
            sound_ext = copy(sounds),
        }, extra)
    end
end

-- A text over the screen's picture: centred, light (or `colour`) with a drop shadow.
function kit.label(name, x, y, text, font, colour)
    return { name = name, position = { x, y }, width = 10, height = 10,
             text_ext = { font = font or "default", text = text, style = "centre centy dropshadow",
                          colour = colour or kit.light, dropshadow_distance = 2 } }
end

-- A text on a dialog's panel: centred ink, no shadow.
function kit.panelLabel(name, x, y, text, font)
    return { name = name, position = { x, y }, width = 10, height = 10,
             text_ext = { font = font or "default", text = text, style = "centre centy", colour = kit.ink } }
end

-- A hidden modal dialog of w x h in the middle of the screen, the panel picture (400 x 260)
-- stretched over it; `children` are placed from its centre.
function kit.dialog(name, w, h, children, extra)
    return merge({
        name = name, position = { 512, 384 }, width = w, height = h, visible = false, enabled = false,
        hit_top_left = { -w / 2, -h / 2 }, hit_bottom_right = { w / 2, h / 2 },
        parent_ext = { children = children },
        modal_ext = { fade_colour = { r = 0, g = 0, b = 0, alpha = 90 } },
        sprite_ext = { sprite = "DATA:animations/gui/panel.png", scale = { w / 400, h / 260 } },
    }, extra)
end

-- The screens' message box: its text and the Ok, Cancel and Retry buttons made by the screen's
-- `button` maker, with `modal` as its modal settings.
function kit.messageBox(button, modal)
    return {
        name = "MessageBox", position = { 512, 300 }, width = 400, height = 260, visible = false, enabled = false,
        hit_top_left = { -200, -130 }, hit_bottom_right = { 200, 130 },
        parent_ext = { children = {
            { name = "MessageBoxText", position = { 0, -35 }, width = 340, height = 120,
              text_ext = { font = "default", text = "", style = "centre centy", multiline = true,
                           autowrap = true, colour = kit.ink } },
            button("MessageBoxOk", -90, 75, "$7"),
            button("MessageBoxCancel", 90, 75, "$8"),
            button("MessageBoxRetry", 90, 75, "$1213"),
        } },
        modal_ext = modal,
        sprite_ext = { sprite = "DATA:animations/gui/panel.png" },
    }
end

-- The options dialog (music, sound and usage-data switches, credits, close) and the credits
-- dialog, made by the screen's `button`, `label` and `dialog` makers; `closing` is the extra of
-- the buttons that close a dialog (may be nil).
function kit.optionsDialog(button, label, dialog, closing)
    -- A switch beside its button says "On" or "Off"; the dialog shows the one that holds. A
    -- click on it turns the setting as its button's does.
    local function switch(name, y, on)
        return { name = name, position = { 110, y }, width = 64, height = 32,
                 hit_top_left = { -32, -16 }, hit_bottom_right = { 32, 16 },
                 button_ext = {}, sound_ext = copy(kit.clickSounds),
                 sprite_ext = { sprite = on and "DATA:animations/gui/switch_on.png" or "DATA:animations/gui/switch_off.png" },
                 text_ext = { font = "default", text = on and "$1666" or "$1667", style = "centre centy",
                              colour = on and kit.light or kit.ink } }
    end
    -- Tall enough to cover the title screen's Options button under it whole, and short of the
    -- Exit button below that.
    return dialog("OptionsDialog", 400, 360, {
        kit.panelLabel("OptionsDialogTitle", 0, -130, "$1660", "title"),
        button("OptionsDialogMusicButton", -40, -70, "$1661"),
        switch("OptionsDialogMusicCheck", -70, true),
        switch("OptionsDialogMusicOff", -70, false),
        button("OptionsDialogSoundButton", -40, -15, "$1662"),
        switch("OptionsDialogSoundCheck", -15, true),
        switch("OptionsDialogSoundOff", -15, false),
        button("OptionsDialogMetricsButton", -40, 40, "$1669"),
        switch("OptionsDialogMetricsCheck", 40, true),
        switch("OptionsDialogMetricsOff", 40, false),
        -- Shown in a run started with --nometrics, which sends nothing whatever the switch says.
        { name = "OptionsDialogMetricsNote", position = { 0, 76 }, width = 10, height = 10, visible = false,
          text_ext = { font = "small", text = "$1412", style = "centre centy", colour = kit.ink } },
        button("OptionsDialogCreditsButton", -90, 120, "$1663"),
        button("OptionsDialogCloseButton", 90, 120, "$1664", closing),
    })
end

function kit.creditsDialog(button, label, dialog, closing)
    return dialog("CreditsDialog", 700, 620, {
        kit.panelLabel("CreditsDialogTitle", 0, -280, "$1665", "title"),
        { name = "CreditsDialogText", position = { -320, -240 }, width = 640, height = 460,
          text_ext = { font = "default", text = "", multiline = true, autowrap = true, colour = kit.ink } },
        button("CreditsDialogCloseButton", 0, 270, "$1664", closing),
    })
end
