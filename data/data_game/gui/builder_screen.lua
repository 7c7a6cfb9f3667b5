-- The Builder's screen (a level of the player's own, a shared level or the editor's test run):
-- the toolbar of the level's items along the bottom, play and stop, the game speed, the menu,
-- the hint button, the radial menu of a selected item, the collectibles of a run, the item
-- tooltip and the dialog shown when the hero is lost. The creator dialogs file is loaded with
-- it. It is also the layout of the story hubs' Builder screen, whose file runs after this one
-- into the same table and holds only what it changes.
miscellaneous = { screen_bounds = { 1024, 768 } }

include("DATA:gui/widget_kit.lua")
local ink, light = WidgetKit.ink, WidgetKit.light
local button = WidgetKit.buttonMaker(WidgetKit.clickSounds)

-- A small button (the editor's select all, copy and paste).
local function small(name, x, y, label)
    return button(name, x, y, label, {
        width = 96, height = 40, hit_top_left = { -48, -20 }, hit_bottom_right = { 48, 20 },
        anim_ext = { additional_scale = 0.6 },
    })
end

-- A speed button: its own picture (64 x 32, drawn at 96 x 48), which the Creator swaps for the
-- active one while its speed is the game's.
local function speed(name, x, label, look)
    return button(name, x, 40, label, {
        width = 96, height = 48, hit_top_left = { -48, -24 }, hit_bottom_right = { 48, 24 },
        anim_ext = { animation = "gui/in_game/button_speed_" .. look .. ".anim", additional_scale = 1.5 },
    })
end

-- A button of the ring round a selection: a round 48 x 48 icon, its name shown as a tooltip
-- while the cursor rests on it. The Creator shows the ones that apply to the selection and
-- places them round it.
local function radialButton(name, icon, tip)
    return { name = name, width = 48, height = 48, hit_top_left = { -24, -24 }, hit_bottom_right = { 24, 24 },
             button_ext = { over_growth = 1.15 },
             anim_ext = { animation = "gui/in_game/" .. icon .. ".anim", do_not_animate = true, auto_hitregion = false },
             sound_ext = { click = { patch = "vrik2/GUI/click" } },
             tooltip_ext = {
                 delay = 0.3, offset = { 0, -46 }, padding = { 8, 4 },
                 widget = { name = name .. "Tip", width = 10, height = 10,
                            text_ext = { font = "default", text = tip, style = "centre centy", colour = ink } },
             } }
end

-- The ring round a selection, made of `items` (radial buttons), in ring order.
local function radialMenu(items)
    local names = {}
    for i, w in ipairs(items) do names[i] = w.name end
    return { name = "RadialMenu", position = { 512, 384 }, width = 10, height = 10, visible = false,
             hit_top_left = { 0, 0 }, hit_bottom_right = { 0, 0 },
             parent_ext = { children = items }, radial_ext = { radius = 80, items = names } }
end

-- The layout's colours and helpers, for the screens that build on it (the level editor).
BuilderLayout = { ink = ink, light = light, button = button, small = small, pip = pip,
                  radialButton = radialButton, radialMenu = radialMenu }

-- The template of an item's tooltip: made on every toolbar item whose blueprint has help text,
-- and worn by "ItemTooltipContainer" for the level object under the cursor. The tip holds the
-- blueprint's header and its help line (wrapped to the body's width); it stands above the item,
-- raised by its own height, on the tooltip frame.
ItemTooltip = {
    offset = { 0, -24 }, delay = 0.4, padding = { 10, 8 },
    widget = {
        name = "ItemTTContent", width = 280, height = 60,
        parent_ext = { children = {
            { name = "ItemTTHeader", position = { 0, -10 }, width = 260, height = 22,
              text_ext = { font = "default", text = "", style = "centre centy", colour = ink } },
            { name = "ItemTTBody", position = { 0, 4 }, width = 260, height = 22,
              text_ext = { font = "default", text = "", style = "centre", autowrap = true,
                           multiline = true, colour = ink } },
        } },
    },
}

-- One icon of the collectibles tray; the tray gives it the collectible's picture.
CollectibleItem = { name = "CollectibleItem", width = 44, height = 44, hit_top_left = { 0, 0 }, hit_bottom_right = { 0, 0 },
                    anim_ext = { do_not_animate = true, auto_hitregion = false } }

widgets = {
    -- The toolbar: its top is the drop line's reference (an item dropped 80 below it goes back).
    {
        name = "BottomGroup", position = { 0, 608 }, width = 1024, height = 160, hit_top_left = { 0, 0 }, hit_bottom_right = { 0, 0 },
        parent_ext = { children = {
            { name = "ConveyerListBox", position = { 0, 120 }, width = 1024, height = 80, hit_top_left = { 0, -40 }, hit_bottom_right = { 1024, 40 },
              parent_ext = { children = {} },
              listbox_ext = { horizontal = true, item_offset = { 80, 0 }, item_width = 90, item_height = 70,
                              item_repeat_offset = 20, can_select = false } },
            { name = "ScrollBar", position = { 1000, 120 }, width = 12, height = 70, visible = false },
            { name = "BottomBarVertical", position = { 4, 120 }, width = 8, height = 80,
              sprite_ext = { sprite = "DATA:animations/gui/track.png", scale = { 0.67, 0.27 } } },
            { name = "BottomBar", position = { 512, 82 }, width = 1024, height = 6,
              sprite_ext = { sprite = "DATA:animations/gui/field.png", scale = { 3.2, 0.17 } } },
            { name = "BottomBarBehind", position = { 512, 120 }, width = 1024, height = 80,
              sprite_ext = { sprite = "DATA:animations/gui/list.png", scale = { 4.66, 0.27 } } },
        } },
    },
    -- Play and stop share a place; stop stays on show while the run hides the rest.
    button("StopButton", 930, 40, "$1951", { visible = false }),
    {
        name = "CreatorButtonsGroup", position = { 0, 0 }, width = 1024, height = 100, hit_top_left = { 0, 0 }, hit_bottom_right = { 0, 0 },
        parent_ext = { children = {
            button("PlayButton", 930, 40, "$1950"),
            button("TestButton", 750, 40, "$1957", { visible = false }),
            button("ShowHintablesButton", 580, 40, "$1953", { visible = false }),
        } },
    },
    button("MenuButton", 94, 40, "$1952"),
    { name = "MenuButtonBadge", position = { 160, 22 }, width = 20, height = 20, visible = false,
      text_ext = { font = "default", text = "0", style = "centre centy", colour = light } },
    speed("SpeedSlowButton", 250, "$1954", "slow"),
    speed("SpeedMediumButton", 350, "$1955", "medium"),
    speed("SpeedFastButton", 450, "$1956", "fast"),
    -- The ring round a selected item: flip and turn while playing (the drawing-order buttons
    -- belong to the editor, which shows them on platforms).
    radialMenu({
        radialButton("RadialFlipButton", "radial_flip", "$2572"),
        radialButton("RadialRotateButton", "radial_rotate", "$2570"),
        radialButton("RadialBringForwardButton", "radial_forward", "$2577"),
        radialButton("RadialSendBackwardButton", "radial_backward", "$2578"),
    }),
    -- The level's collectibles during a run: a row of icons made from "CollectibleItem",
    -- centred here, each an outline until its treat is collected.
    {
        name = "CollectiblesGroup", position = { 512, 100 }, width = 200, height = 50, visible = false, hit_top_left = { 0, 0 }, hit_bottom_right = { 0, 0 },
        parent_ext = { children = {} },
    },
    -- The level object's tooltip: the Creator points it at the object under the cursor and
    -- draws it there; the widget itself stays out of sight.
    { name = "ItemTooltipContainer", position = { 0, 0 }, width = 10, height = 10, visible = false,
      hit_top_left = { 0, 0 }, hit_bottom_right = { 0, 0 }, tooltip_ext = ItemTooltip },
    {
        name = "VrikDeadDialog", position = { 512, 384 }, width = 400, height = 220, visible = false, enabled = false,
        hit_top_left = { -200, -110 }, hit_bottom_right = { 200, 110 },
        parent_ext = { children = {
            { name = "VrikDeadDialogText", position = { 0, -40 }, width = 10, height = 10,
              text_ext = { font = "title", text = "$1959", style = "centre centy", colour = ink } },
            button("VrikDeadDialogTryAgain", 0, 50, "$1958"),
        } },
        modal_ext = { fade_colour = { r = 0, g = 0, b = 0, alpha = 90 } },
        sprite_ext = { sprite = "DATA:animations/gui/panel.png" },
    },
}
