-- The title screen: an evening of stars over blue hills, a wheel of ground slices and a wheel of light
-- turning behind the title, a cake hopping in the corner, and the menu buttons. The options, credits and message box
-- dialogs live here too.
miscellaneous = { screen_bounds = { 1024, 768 } }

local ink = { r = 60, g = 30, b = 10, alpha = 255 }
local light = { r = 255, g = 250, b = 235, alpha = 255 }

local function button(name, x, y, label, extra)
    local w = {
        name = name, position = { x, y }, width = 160, height = 48,
        hit_top_left = { -80, -24 }, hit_bottom_right = { 80, 24 },
        button_ext = { over_growth = 1.1 },
        anim_ext = { animation = "gui/button.anim", do_not_animate = true, auto_hitregion = false },
        text_ext = { font = "default", text = label, style = "centre centy", colour = ink },
        sound_ext = { enter = { patch = "vrik2/GUI/button_over" },
                      click = { patch = "vrik2/GUI/button_click" } },
    }
    for k, v in pairs(extra or {}) do w[k] = v end
    return w
end

local function label(name, x, y, text, font)
    return { name = name, position = { x, y }, width = 10, height = 10,
             text_ext = { font = font or "default", text = text, style = "centre centy dropshadow",
                          colour = light, dropshadow_distance = 2 } }
end

-- A wheel of eight slices; the code turns the k-th slice to angle + k * slice_angle.
local function wheel(name, x, y, picture)
    local children = {}
    for k = 1, 8 do
        children[k] = { name = name .. "Slice" .. k, width = 10, height = 10,
                        anim_ext = { animation = picture, auto_hitregion = false } }
    end
    return { name = name, position = { x, y }, width = 10, height = 10, enabled = false,
             parent_ext = { children = children } }
end

local function dialog(name, w, h, children)
    return {
        name = name, position = { 512, 384 }, width = w, height = h, visible = false, enabled = false,
        hit_top_left = { -w / 2, -h / 2 }, hit_bottom_right = { w / 2, h / 2 },
        parent_ext = { children = children },
        modal_ext = { fade_colour = { r = 0, g = 0, b = 0, alpha = 90 } },
        -- The panel picture (400 x 260) stretched over the whole dialog.
        sprite_ext = { sprite = "DATA:animations/gui/panel.png", scale = { w / 400, h / 260 } },
    }
end

GroundRotationParams = { slice_angle = math.pi / 4, rotate_offset = 0, rotate_delta = 0.002 }
LightRotationParams = { slice_angle = math.pi / 4, rotate_offset = math.pi / 8, rotate_delta = -0.003 }

widgets = {
    dialog("OptionsDialog", 400, 300, {
        label("OptionsDialogTitle", 0, -110, "$1660", "title"),
        button("OptionsDialogMusicButton", -40, -45, "$1661"),
        { name = "OptionsDialogMusicCheck", position = { 80, -45 }, width = 24, height = 24,
          sprite_ext = { sprite = "DATA:animations/gui/pip.png", scale = { 2, 2 } } },
        button("OptionsDialogSoundButton", -40, 15, "$1662"),
        { name = "OptionsDialogSoundCheck", position = { 80, 15 }, width = 24, height = 24,
          sprite_ext = { sprite = "DATA:animations/gui/pip.png", scale = { 2, 2 } } },
        button("OptionsDialogCreditsButton", -90, 100, "$1663"),
        button("OptionsDialogCloseButton", 90, 100, "$1664"),
    }),
    dialog("CreditsDialog", 700, 620, {
        label("CreditsDialogTitle", 0, -280, "$1665", "title"),
        { name = "CreditsDialogText", position = { -320, -240 }, width = 640, height = 460,
          text_ext = { font = "default", text = "", multiline = true, autowrap = true, colour = ink } },
        button("CreditsDialogCloseButton", 0, 270, "$1664"),
    }),
    {
        name = "MessageBox", position = { 512, 300 }, width = 400, height = 260, visible = false, enabled = false,
        hit_top_left = { -200, -130 }, hit_bottom_right = { 200, 130 },
        parent_ext = {
            children = {
                { name = "MessageBoxText", position = { 0, -35 }, width = 340, height = 120,
                  text_ext = { font = "default", text = "", style = "centre centy", multiline = true,
                               autowrap = true, colour = ink } },
                button("MessageBoxOk", -90, 75, "$7"),
                button("MessageBoxCancel", 90, 75, "$8"),
                button("MessageBoxRetry", 90, 75, "$1213"),
            },
        },
        modal_ext = {},
        sprite_ext = { sprite = "DATA:animations/gui/panel.png" },
    },

    label("MainMenuTitle", 512, 130, "$1", "title"),
    button("StartButton", 512, 320, "$1655"),
    button("EditorButton", 512, 390, "$1656"),
    button("WorkshopButton", 512, 460, "$1657"),
    button("OptionsButton", 512, 530, "$1658"),
    button("ExitButton", 512, 600, "$1659"),

    { name = "Cake", position = { 820, 650 }, width = 10, height = 10, enabled = false,
      anim_ext = { animation = "menu/cake.anim", custom_fps = 12, auto_hitregion = false } },
    wheel("MainMenuLight", 512, 384, "menu/light.png"),
    wheel("Ground", 512, 980, "menu/slice.png"),
    { name = "MainMenuBack", position = { 512, 384 }, width = 1024, height = 768, enabled = false,
      sprite_ext = { sprite = "DATA:animations/menu/sky.png" } },
}
