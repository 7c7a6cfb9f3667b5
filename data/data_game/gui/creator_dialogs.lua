-- The dialogs of the Creator's screens (loaded before the mode's own screen file, so the screen's
-- message box binds to the "MessageBox" here): the in-game menu with options and credits, the win
-- dialog with its unlock panel, the unlock-item and bonus dialogs, and the new item dialog, with
-- their tuning keys.
miscellaneous = { screen_bounds = { 1024, 768 } }

local ink = { r = 60, g = 30, b = 10, alpha = 255 }

-- The creator screens' click colour: list texts that take no click (the image list's theme
-- separators) are drawn in it.
ClickColour = { r = 150, g = 120, b = 90, alpha = 255 }

local function button(name, x, y, label, extra)
    local w = {
        name = name, position = { x, y }, width = 160, height = 48,
        hit_top_left = { -80, -24 }, hit_bottom_right = { 80, 24 },
        button_ext = { over_growth = 1.1 },
        anim_ext = { animation = "gui/button.anim", do_not_animate = true, auto_hitregion = false },
        text_ext = { font = "default", text = label, style = "centre centy", colour = ink },
        sound_ext = { click = { patch = "vrik2/GUI/click" } },
    }
    for k, v in pairs(extra or {}) do w[k] = v end
    return w
end

local function label(name, x, y, text, font)
    return { name = name, position = { x, y }, width = 10, height = 10,
             text_ext = { font = font or "default", text = text, style = "centre centy", colour = ink } }
end

-- A button that closes its dialog sounds so.
local closes = { sound_ext = { click = { patch = "vrik2/GUI/dialog_close" } } }

local function dialog(name, w, h, children, extra)
    local d = {
        name = name, position = { 512, 384 }, width = w, height = h, visible = false, enabled = false,
        hit_top_left = { -w / 2, -h / 2 }, hit_bottom_right = { w / 2, h / 2 },
        parent_ext = { children = children },
        modal_ext = { fade_colour = { r = 0, g = 0, b = 0, alpha = 90 },
                      start_sound = "vrik2/GUI/dialog_open" },
        -- The panel picture (400 x 260) stretched over the whole dialog.
        sprite_ext = { sprite = "DATA:animations/gui/panel.png", scale = { w / 400, h / 260 } },
    }
    for k, v in pairs(extra or {}) do d[k] = v end
    return d
end

local function slot(n, x, y)
    return {
        { name = "Collectible" .. n, position = { x, y }, width = 48, height = 48,
          anim_ext = { animation = "world/blank.anim", auto_hitregion = false } },
        { name = "Collectible" .. n .. "Outline", position = { x, y }, width = 48, height = 48,
          anim_ext = { animation = "world/blank.anim", auto_hitregion = false } },
    }
end

-- Win dialog tuning.
CollectibleScaleStart = 2.0
CollectibleScaleEnd = 1.0
CollectibleScaleTime = 0.3
CollectibleDelay = 0.35
WinMusicDelay = 0.2
UnlockDelay = 0.4
UnlockPanelSpeed = 3.0
UnlockProgressSpeed = 2.0
UnlockProgressGrowthPart = 0.3
UnlockProgressShrinkPart = 0.3
UnlockProgressTextGrowth = 1.6
UnlockProgressTextShrink = 0.9
UnlockProgressAnimGrowth = 1.5
UnlockProgressAnimShrink = 0.5
UnlockItemInitialDelay = 0.4
UnlockItemDelay = 0.5
UnlockItemSkipDelay = 0.3
NewItemDialogDelay = 0.25

-- An unlocked item: its picture with its name beneath.
UnlockItemTemplate = { name = "UnlockItem", width = 140, height = 96, object_ext = { mouse_events = false },
    parent_ext = { children = { label("UnlockItemName", 0, 62, "") } } }

local winChildren = {
    label("WinDialogTitle", 0, -150, "$1680", "title"),
    button("WinDialogNextButton", 160, 120, "$1681"),
    button("WinDialogRestartButton", -160, 120, "$1682"),
    button("WinDialogMenuButton", 0, 120, "$1683"),
    {
        name = "WinDialogProgressGroup", position = { 0, 260 }, width = 300, height = 90, visible = false,
        hit_top_left = { -150, -45 }, hit_bottom_right = { 150, 45 },
        parent_ext = { children = {
            { name = "WinDialogProgressChest", position = { -90, 0 }, width = 64, height = 64,
              anim_ext = { animation = "gui/chest.anim", do_not_animate = true, auto_hitregion = false } },
            { name = "WinDialogProgressText", position = { 40, -34 }, width = 10, height = 10,
              text_ext = { font = "title", text = "0", colour = ink } },
            { name = "WinDialogProgressCostText", position = { 50, -22 }, width = 10, height = 10,
              text_ext = { font = "default", text = "0", colour = ink } },
            -- What the numbers count.
            label("WinDialogProgressLabel", 30, 28, "$1740"),
        } },
        -- The list picture (220 x 300) fitted to the group.
        sprite_ext = { sprite = "DATA:animations/gui/list.png", scale = { 300 / 220, 90 / 300 } },
    },
}
for _, w in ipairs(slot(1, -110, -40)) do winChildren[#winChildren + 1] = w end
for _, w in ipairs(slot(2, 0, -60)) do winChildren[#winChildren + 1] = w end
for _, w in ipairs(slot(3, 110, -40)) do winChildren[#winChildren + 1] = w end

widgets = {
    dialog("NewItemDialog", 1024, 768, {
        { name = "NewItemImage", position = { 0, -100 }, width = 128, height = 128,
          anim_ext = { animation = "world/blank.anim", auto_hitregion = false } },
        { name = "NewItemName", position = { 0, -18 }, width = 10, height = 10,
          text_ext = { font = "title", text = "", style = "centre centy dropshadow",
                       colour = { r = 255, g = 250, b = 235, alpha = 255 }, dropshadow_distance = 2 } },
        { name = "NewItemFX", position = { 120, -160 }, width = 10, height = 10 },
        {
            name = "NewItemMessageGroup", position = { 0, 180 }, width = 500, height = 150,
            hit_top_left = { -250, -75 }, hit_bottom_right = { 250, 75 },
            parent_ext = { children = {
                label("NewItemMessageBoxTitle", 0, -42, "$1686", "title"),
                { name = "NewItemMessageBox", position = { -225, -12 }, width = 450, height = 70,
                  text_ext = { font = "default", text = "", autowrap = true, multiline = true, colour = ink } },
            } },
            -- The panel picture (400 x 260) stretched over the whole group.
            sprite_ext = { sprite = "DATA:animations/gui/panel.png", scale = { 500 / 400, 150 / 260 } },
        },
    }, { button_ext = {}, sprite_ext = { sprite = "" }, hit_top_left = { -512, -384 }, hit_bottom_right = { 512, 384 } }),
    dialog("UnlockItemDialog", 500, 300, {
        label("UnlockItemTitle", 0, -110, "$1684", "title"),
        { name = "UnlockItemsGroup", position = { 0, 0 }, width = 10, height = 10, parent_ext = { children = {} } },
        button("UnlockOk", 0, 100, "$7"),
    }),
    dialog("UnlockBonusDialog", 400, 220, {
        label("UnlockBonusText", 0, -40, "$1685"),
        button("UnlockBonusOk", 0, 60, "$7"),
    }),
    dialog("CreditsDialog", 700, 620, {
        label("CreditsDialogTitle", 0, -280, "$1665", "title"),
        { name = "CreditsDialogText", position = { -320, -240 }, width = 640, height = 460,
          text_ext = { font = "default", text = "", multiline = true, autowrap = true, colour = ink } },
        button("CreditsDialogCloseButton", 0, 270, "$1664", closes),
    }),
    dialog("OptionsDialog", 400, 300, {
        label("OptionsDialogTitle", 0, -110, "$1660", "title"),
        button("OptionsDialogMusicButton", -40, -45, "$1661"),
        { name = "OptionsDialogMusicCheck", position = { 80, -45 }, width = 24, height = 24,
          sprite_ext = { sprite = "DATA:animations/gui/pip.png", scale = { 2, 2 } } },
        button("OptionsDialogSoundButton", -40, 15, "$1662"),
        { name = "OptionsDialogSoundCheck", position = { 80, 15 }, width = 24, height = 24,
          sprite_ext = { sprite = "DATA:animations/gui/pip.png", scale = { 2, 2 } } },
        button("OptionsDialogCreditsButton", -90, 100, "$1663"),
        button("OptionsDialogCloseButton", 90, 100, "$1664", closes),
    }),
    dialog("WinDialog", 520, 380, winChildren),
    dialog("GameMenuDialog", 360, 320, {
        label("GameMenuTitle", 0, -120, "$1952", "title"),
        button("GameMenuReturn", 0, -50, "$1687"),
        button("GameMenuPuzzleMap", 0, 20, "$1688"),
        button("GameMenuOptions", 0, 90, "$1658"),
    }),
    {
        name = "MessageBox", position = { 512, 300 }, width = 400, height = 260, visible = false, enabled = false,
        hit_top_left = { -200, -130 }, hit_bottom_right = { 200, 130 },
        parent_ext = { children = {
            { name = "MessageBoxText", position = { 0, -35 }, width = 340, height = 120,
              text_ext = { font = "default", text = "", style = "centre centy", multiline = true,
                           autowrap = true, colour = ink } },
            button("MessageBoxOk", -90, 75, "$7"),
            button("MessageBoxCancel", 90, 75, "$8"),
            button("MessageBoxRetry", 90, 75, "$1213"),
        } },
        -- Every other dialog dims the music while it is open; a short message leaves it be.
        modal_ext = { fade_music = false },
        sprite_ext = { sprite = "DATA:animations/gui/panel.png" },
    },
}
