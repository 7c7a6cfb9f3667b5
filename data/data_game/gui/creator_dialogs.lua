-- The dialogs of the Creator's screens (loaded before the mode's own screen file, so the screen's
-- message box binds to the "MessageBox" here): the in-game menu with options and credits, the win
-- dialog with its unlock panel, the unlock-item and bonus dialogs, and the new item dialog, with
-- their tuning keys.
miscellaneous = { screen_bounds = { 1024, 768 } }

include("DATA:gui/widget_kit.lua")
local ink = WidgetKit.ink
local button = WidgetKit.buttonMaker(WidgetKit.clickSounds)
local label = WidgetKit.panelLabel

-- The creator screens' click colour: list texts that take no click (the image list's theme
-- separators) are drawn in it.
ClickColour = { r = 150, g = 120, b = 90, alpha = 255 }

-- A button that closes its dialog sounds so.
local closes = { sound_ext = { click = { patch = "vrik2/GUI/dialog_close" } } }

-- The creator's dialogs sound as they open (unless `extra` brings its own modal settings).
local function dialog(name, w, h, children, extra)
    local d = WidgetKit.dialog(name, w, h, children)
    d.modal_ext.start_sound = "vrik2/GUI/dialog_open"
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

-- Its buttons in a row: back to the map, again, on to the next level. Restart stands in the
-- middle, as it stays where it is when it is offered alone (a level outside the story hubs).
local winChildren = {
    label("WinDialogTitle", 0, -150, "$1680", "title"),
    button("WinDialogMenuButton", -160, 120, "$1683"),
    button("WinDialogRestartButton", 0, 120, "$1682"),
    button("WinDialogNextButton", 160, 120, "$1681"),
    {
        name = "WinDialogProgressGroup", position = { 0, 260 }, width = 300, height = 90, visible = false,
        hit_top_left = { -150, -45 }, hit_bottom_right = { 150, 45 },
        parent_ext = { children = {
            -- The next item the treats pay for, as the toolbar shows it, in the chest (drawn over it:
            -- the later child is drawn first).
            { name = "WinDialogProgressItem", position = { -90, 0 }, width = 56, height = 56,
              object_ext = { mouse_events = false } },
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
        { name = "NewItemFX", position = { 120, -160 }, width = 10, height = 10 },
        {
            name = "NewItemMessageGroup", position = { 0, 175 }, width = 500, height = 176,
            hit_top_left = { -250, -88 }, hit_bottom_right = { 250, 88 },
            parent_ext = { children = {
                label("NewItemMessageBoxTitle", 0, -56, "$1686", "title"),
                { name = "NewItemMessageBox", position = { -225, -26 }, width = 450, height = 70,
                  text_ext = { font = "default", text = "", autowrap = true, multiline = true, colour = ink } },
                -- As the level's hint panel says it: a click (or Space) sends the box away.
                { name = "NewItemClose", position = { 0, 68 }, width = 10, height = 10,
                  text_ext = { font = "default", text = "$3199", style = "centre centy",
                               colour = { r = 120, g = 90, b = 60, alpha = 255 } } },
            } },
            -- The panel picture (400 x 260) stretched over the whole group.
            sprite_ext = { sprite = "DATA:animations/gui/panel.png", scale = { 500 / 400, 176 / 260 } },
        },
    }, { button_ext = {}, sprite_ext = { sprite = "" }, hit_top_left = { -512, -384 }, hit_bottom_right = { 512, 384 } }),
    -- It comes over the win dialog: set low enough that the win's title stays in sight above it.
    dialog("UnlockItemDialog", 500, 300, {
        label("UnlockItemTitle", 0, -110, "$1684", "title"),
        { name = "UnlockItemsGroup", position = { 0, 0 }, width = 10, height = 10, parent_ext = { children = {} } },
        button("UnlockOk", 0, 100, "$7"),
    }, { position = { 512, 450 } }),
    -- Also over the win dialog: between the win's title and its buttons, covering neither.
    dialog("UnlockBonusDialog", 400, 180, {
        label("UnlockBonusText", 0, -35, "$1685"),
        button("UnlockBonusOk", 0, 45, "$7"),
    }, { position = { 512, 350 } }),
    WidgetKit.creditsDialog(button, label, dialog, closes),
    WidgetKit.optionsDialog(button, label, dialog, closes),
    dialog("WinDialog", 520, 380, winChildren),
    dialog("GameMenuDialog", 360, 320, {
        label("GameMenuTitle", 0, -120, "$1952", "title"),
        button("GameMenuReturn", 0, -50, "$1687"),
        button("GameMenuPuzzleMap", 0, 20, "$1688"),
        button("GameMenuOptions", 0, 90, "$1658"),
    }),
    -- Every other dialog dims the music while it is open; a short message leaves it be.
    WidgetKit.messageBox(button, { fade_music = false }),
}
