-- The level editor's own widgets (the creator's shared widgets come with the creator screen):
-- the editor buttons and undo, the radial menu's editor buttons, the help box, the level
-- properties and image select dialogs, the platform picture dialog and the test play's win
-- dialog, with the platform pictures each hub offers.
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
        sound_ext = { click = { patch = "vrik2/GUI/click" } },
    }
    for k, v in pairs(extra or {}) do w[k] = v end
    return w
end

-- A small button (speed).
local function small(name, x, y, label)
    return button(name, x, y, label, {
        width = 96, height = 40, hit_top_left = { -48, -20 }, hit_bottom_right = { 48, 20 },
        anim_ext = { animation = "gui/button.anim", do_not_animate = true, auto_hitregion = false,
                     additional_scale = 0.6 },
    })
end

local function pip(name, x, y)
    return { name = name, position = { x, y }, width = 12, height = 12, visible = false,
             sprite_ext = { sprite = "DATA:animations/gui/pip.png", scale = { 1.5, 1.5 } } }
end

local function radialButton(name, animation)
    return { name = name, width = 48, height = 48, hit_top_left = { -24, -24 }, hit_bottom_right = { 24, 24 },
             button_ext = { over_growth = 1.15 },
             anim_ext = { animation = animation, do_not_animate = true, auto_hitregion = false },
             sound_ext = { click = { patch = "vrik2/GUI/click" } } }
end

local function label(name, x, y, text, font)
    return { name = name, position = { x, y }, width = 10, height = 10,
             text_ext = { font = font or "default", text = text, style = "centre centy", colour = ink } }
end

local function dialog(name, w, h, children)
    return {
        name = name, position = { 512, 384 }, width = w, height = h, visible = false, enabled = false,
        hit_top_left = { -w / 2, -h / 2 }, hit_bottom_right = { w / 2, h / 2 },
        parent_ext = { children = children },
        modal_ext = { fade_colour = { r = 0, g = 0, b = 0, alpha = 90 } },
        sprite_ext = { sprite = "DATA:animations/gui/panel.png" },
    }
end

-- One row of the platform dialog's list: three sample platforms.
local function sampleRow(row)
    local samples = {}
    for i = 1, 3 do
        local name = "PlatformSample" .. ((row - 1) * 3 + i)
        samples[i] = { name = name, position = { (i - 2) * 170, 0 }, width = 160, height = 40,
                       hit_top_left = { -80, -20 }, hit_bottom_right = { 80, 20 },
                       button_ext = { over_growth = 1.05 }, object_ext = { object = "platform" } }
    end
    return { name = "PlatformSampleRow" .. row, width = 520, height = 48, parent_ext = { children = samples } }
end

local function hubTab(n, text)
    return button("PlatformPropertiesHubTab" .. n, 0, 0, text, { width = 120 })
end

-- Each hub's platform pictures, by sample widget; tab i shows entry i.
PlatformMapFilenames = {
    { PlatformSample1 = "DATA:Animations/Platforms/forest_platform_01.png",
      PlatformSample2 = "DATA:Animations/Platforms/forest_platform_02.png",
      PlatformSample3 = "DATA:Animations/Platforms/forest_platform_03.png",
      PlatformSample4 = "DATA:Animations/Platforms/forest_platform_08.png" },
    { PlatformSample1 = "DATA:Animations/Platforms/kaboom_platform1.png",
      PlatformSample2 = "DATA:Animations/Platforms/kaboom_platform2.png",
      PlatformSample3 = "DATA:Animations/Platforms/kaboom_platform3.png",
      PlatformSample4 = "DATA:Animations/Platforms/kaboom_platform8.png" },
    { PlatformSample1 = "DATA:Animations/Platforms/caves_platform_01.png",
      PlatformSample2 = "DATA:Animations/Platforms/caves_platform_02.png",
      PlatformSample3 = "DATA:Animations/Platforms/caves_platform_03.png",
      PlatformSample4 = "DATA:Animations/Platforms/caves_platform_09.png" },
    { PlatformSample1 = "DATA:Animations/Platforms/peaks_platform_01.png",
      PlatformSample2 = "DATA:Animations/Platforms/peaks_platform_02.png",
      PlatformSample3 = "DATA:Animations/Platforms/peaks_platform_03.png",
      PlatformSample4 = "DATA:Animations/Platforms/peaks_platform_08.png" },
}
PlatformMapScale = 1.0
PlatformPropertiesTabSpacing = 8.0
PlatformPropertiesTabScale = 0.8
PlatformPropertiesTabSelectedScale = 1.0

widgets = {
    -- The creator's own widgets, as in the Builder: the toolbar (here the whole catalogue) along
    -- the bottom, play and stop, the test run, the menu and the game speed.
    {
        name = "BottomGroup", position = { 0, 608 }, width = 1024, height = 160, hit_top_left = { 0, 0 }, hit_bottom_right = { 0, 0 },
        parent_ext = { children = {
            { name = "ConveyerListBox", position = { 0, 120 }, width = 1024, height = 80, hit_top_left = { 0, -40 }, hit_bottom_right = { 1024, 40 },
              parent_ext = { children = {} },
              listbox_ext = { horizontal = true, item_offset = { 80, 0 }, item_width = 90, item_height = 70,
                              item_repeat_offset = 20, can_select = false } },
            { name = "ScrollBar", position = { 1000, 120 }, width = 12, height = 70, visible = false },
            { name = "BottomBar", position = { 512, 82 }, width = 1024, height = 6,
              sprite_ext = { sprite = "DATA:animations/gui/field.png", scale = { 3.2, 0.17 } } },
            { name = "BottomBarBehind", position = { 512, 120 }, width = 1024, height = 80,
              sprite_ext = { sprite = "DATA:animations/gui/list.png", scale = { 4.66, 0.27 } } },
        } },
    },
    button("StopButton", 930, 40, "$1951", { visible = false }),
    {
        name = "CreatorButtonsGroup", position = { 0, 0 }, width = 1024, height = 100, hit_top_left = { 0, 0 }, hit_bottom_right = { 0, 0 },
        parent_ext = { children = {
            button("PlayButton", 930, 40, "$1950"),
            button("TestButton", 750, 40, "$1957"),
        } },
    },
    button("MenuButton", 94, 40, "$1952"),
    small("SpeedSlowButton", 250, 40, "$1954"),
    small("SpeedMediumButton", 350, 40, "$1955"),
    small("SpeedFastButton", 450, 40, "$1956"),
    pip("SpeedSlowButtonActive", 250, 68),
    pip("SpeedMediumButtonActive", 350, 68),
    pip("SpeedFastButtonActive", 450, 68),
    {
        name = "CollectiblesGroup", position = { 512, 100 }, width = 200, height = 50, visible = false, hit_top_left = { 0, 0 }, hit_bottom_right = { 0, 0 },
        parent_ext = { children = {
            pip("CollectiblesGroupSlot1", -40, 0),
            pip("CollectiblesGroupSlot2", 0, 0),
            pip("CollectiblesGroupSlot3", 40, 0),
        } },
    },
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
    -- The editor's own buttons, in a second row.
    {
        name = "EditorButtonsGroup", position = { 0, 0 }, width = 10, height = 10,
        parent_ext = { children = {
            button("PropertiesButton", 94, 100, "$2051"),
            button("HelpButton", 264, 100, "$2052"),
        } },
    },
    button("UndoButton", 930, 100, "$2053", { enabled = false }),
    {
        name = "RadialMenu", position = { 512, 384 }, width = 10, height = 10, visible = false,
        parent_ext = { children = {
            radialButton("RadialRotateButton", "gui/button.anim"),
            radialButton("RadialFlipButton", "gui/button.anim"),
            radialButton("RadialSendBackwardButton", "gui/button.anim"),
            radialButton("RadialBringForwardButton", "gui/button.anim"),
            radialButton("RadialLockButton", "gui/in_game/radial_unlock.anim"),
            radialButton("RadialSetHintableButton", "gui/in_game/radial_hint_off.anim"),
            radialButton("RadialEmotionButton", "gui/button.anim"),
            radialButton("RadialCopyButton", "gui/button.anim"),
            radialButton("RadialPlatformPropertiesButton", "gui/button.anim"),
        } },
        radial_ext = { radius = 80, items = {
            "RadialRotateButton", "RadialFlipButton", "RadialSendBackwardButton", "RadialBringForwardButton",
            "RadialLockButton", "RadialSetHintableButton", "RadialEmotionButton", "RadialCopyButton",
            "RadialPlatformPropertiesButton" } },
    },
    dialog("LevelEditorHelpBox", 600, 400, {
        label("LevelEditorHelpBoxTitle", 0, -160, "$2065", "title"),
        { name = "LevelEditorHelpBoxText", position = { -270, -120 }, width = 540, height = 240,
          text_ext = { font = "default", text = "$2066", multiline = true, autowrap = true, colour = ink } },
        button("LevelEditorHelpBoxCloseButton", 0, 160, "$2067"),
    }),
    dialog("LevelPropertiesDialog", 400, 340, {
        label("LevelPropertiesTitle", 0, -130, "$2054", "title"),
        button("LevelPropertiesBackgroundButton", 0, -50, "$2055"),
        button("LevelPropertiesAmbientButton", 0, 20, "$2056"),
        button("LevelPropertiesReturnButton", 0, 110, "$2057"),
    }),
    dialog("ImageSelectDialog", 420, 560, {
        { name = "ImageSelectListBoxMaskTop", position = { 0, -215 }, width = 380, height = 30,
          hit_top_left = { -190, -15 }, hit_bottom_right = { 190, 15 } },
        { name = "ImageSelectListBoxMaskBottom", position = { 0, 175 }, width = 380, height = 30,
          hit_top_left = { -190, -15 }, hit_bottom_right = { 190, 15 } },
        {
            name = "ImageSelectListBox", position = { -190, -200 }, width = 380, height = 370,
            parent_ext = { children = {} },
            listbox_ext = { item_offset = { 190, 18 }, item_repeat_offset = 6, font = "default", colour = ink,
                            hover_colour = { r = 180, g = 60, b = 20 }, selected_colour = { r = 200, g = 40, b = 10 } },
        },
        button("AcceptImageSelectButton", -100, 235, "$2058"),
        button("CancelImageSelectButton", 100, 235, "$2059"),
    }),
    dialog("PlatformPropertiesDialog", 620, 420, {
        label("PlatformPropertiesTitle", 0, -180, "$2060", "title"),
        {
            name = "PlatformPropertiesHubRadioGroup", position = { -260, -130 }, width = 10, height = 10,
            parent_ext = { children = { hubTab(1, "$2061"), hubTab(2, "$2062"), hubTab(3, "$2063"), hubTab(4, "$2064") } },
            radio_ext = { items = { "PlatformPropertiesHubTab1", "PlatformPropertiesHubTab2",
                                    "PlatformPropertiesHubTab3", "PlatformPropertiesHubTab4" }, index = 0 },
        },
        {
            name = "PlatformPropertiesListBox", position = { -270, -90 }, width = 540, height = 200,
            parent_ext = { children = { sampleRow(1), sampleRow(2) } },
            listbox_ext = { item_offset = { 270, 30 }, item_repeat_offset = 10, can_select = false },
        },
        { name = "PlatformPropertiesScrollbarImage", position = { 290, 0 }, width = 24, height = 200, visible = false,
          sprite_ext = { sprite = "DATA:animations/gui/track.png" } },
        button("PlatformPropertiesCancelButton", 0, 170, "$2059"),
    }),
}
