-- The level editor's screen. It runs on top of the free Builder's layout (builder_screen.lua:
-- toolbar, play and stop, test, menu, speed, collectibles, item tooltip and the lost-hero
-- dialog), loaded first into the same table, and holds only what the editor changes of it: the
-- test button on show, the editor buttons (properties, help, save, select all, copy, paste) and
-- undo, the radial menu with the editor's buttons,
-- the help box, the level properties and image select dialogs and the platform picture dialog,
-- with the platform pictures each hub offers.
local base = BuilderLayout
if type(base) ~= "table" then
    error("the level editor's screen needs the Builder's layout (builder_screen.lua) loaded first")
end
local ink, button, small = base.ink, base.button, base.small
local radialButton, radialMenu = base.radialButton, base.radialMenu

-- The widget of that name in a widget list (searching children too), with its list and index.
local function find(list, name)
    for i, w in ipairs(list) do
        if w.name == name then return w, list, i end
        local children = w.parent_ext and w.parent_ext.children
        if children then
            local found, within, at = find(children, name)
            if found then return found, within, at end
        end
    end
end

-- A small button that acts when it is let go: a copy started by its click then hangs under the
-- cursor until the next click, instead of being dropped by the release that ended the click.
local function onRelease(widget)
    widget.button_ext.activate_on_up = true
    return widget
end

local function replace(name, widget)
    local _, list, i = find(widgets, name)
    if list then list[i] = widget else widgets[#widgets + 1] = widget end
end

include("DATA:gui/widget_kit.lua")
local label, dialog = WidgetKit.panelLabel, WidgetKit.dialog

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

-- A hub's tab: a button (the dialog lays the tabs out in a row by their width, the selected one
-- larger than the others).
local function hubTab(n, text)
    return button("PlatformPropertiesHubTab" .. n, 0, 0, text)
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
-- The row of tabs is 440 wide (8 + 120 + 3 x (8 + 96) for 160-wide buttons), centred.
PlatformPropertiesTabScale = 0.6
PlatformPropertiesTabSelectedScale = 0.75

-- The author tests the level from here.
local test = find(widgets, "TestButton")
if test then test.visible = nil end

-- The radial menu: every button the editor may show, in ring order.
local radialItems = {
    radialButton("RadialRotateButton", "radial_rotate", "$2570"),
    radialButton("RadialCopyButton", "radial_copy", "$2571"),
    radialButton("RadialFlipButton", "radial_flip", "$2572"),
    radialButton("RadialLockButton", "radial_unlock", "$2573"),
    radialButton("RadialSetHintableButton", "radial_hint_off", "$2574"),
    radialButton("RadialEmotionButton", "radial_emotion", "$2575"),
    radialButton("RadialPlatformPropertiesButton", "radial_properties", "$2576"),
    radialButton("RadialBringForwardButton", "radial_forward", "$2577"),
    radialButton("RadialSendBackwardButton", "radial_backward", "$2578"),
}
replace("RadialMenu", radialMenu(radialItems))

local editorWidgets = {
    -- The editor's own buttons, in a second row; a run hides them all, Undo too (nothing of the
    -- level is taken back under a running level).
    {
        name = "EditorButtonsGroup", position = { 0, 0 }, width = 10, height = 10,
        parent_ext = { children = {
            button("PropertiesButton", 94, 100, "$2051"),
            button("HelpButton", 264, 100, "$2052"),
            -- Save, with what it last did beside it (saved, or changes not saved yet).
            button("SaveButton", 434, 100, "$2080"),
            { name = "SaveStatusText", position = { 434, 134 }, width = 10, height = 10,
              text_ext = { font = "default", text = "$2069", style = "centre centy", colour = ink } },
            onRelease(small("SelectAllButton", 566, 100, "$2081")),
            onRelease(small("CopyButton", 672, 100, "$2082")),
            onRelease(small("PasteButton", 778, 100, "$2083")),
            button("UndoButton", 930, 100, "$2053", { enabled = false }),
        } },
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
    -- The picture and ambience list stands below the editor's second row of buttons (it ends
    -- at 124) and above the toolbar's bar.
    dialog("ImageSelectDialog", 420, 500, {
        { name = "ImageSelectListBoxMaskTop", position = { 0, -215 }, width = 380, height = 30,
          hit_top_left = { -190, -15 }, hit_bottom_right = { 190, 15 } },
        { name = "ImageSelectListBoxMaskBottom", position = { 0, 145 }, width = 380, height = 30,
          hit_top_left = { -190, -15 }, hit_bottom_right = { 190, 15 } },
        {
            name = "ImageSelectListBox", position = { -190, -200 }, width = 380, height = 340,
            parent_ext = { children = {} },
            listbox_ext = { item_offset = { 190, 18 }, item_repeat_offset = 6, font = "default", colour = ink,
                            hover_colour = { r = 180, g = 60, b = 20 }, selected_colour = { r = 200, g = 40, b = 10 } },
        },
        button("AcceptImageSelectButton", -100, 205, "$2058"),
        button("CancelImageSelectButton", 100, 205, "$2059"),
    }, { position = { 512, 410 } }),
    dialog("PlatformPropertiesDialog", 620, 420, {
        label("PlatformPropertiesTitle", 0, -180, "$2060", "title"),
        {
            name = "PlatformPropertiesHubRadioGroup", position = { -220, -130 }, width = 10, height = 10,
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
for _, w in ipairs(editorWidgets) do widgets[#widgets + 1] = w end

-- The names the background and ambience lists show for the pictures and presets of no theme
-- (the themed ones read "Forest 1", "Desert 2", ...).
ImageNames = {
    misc_night = "$2084",
    clouds_drift = "$2085",
}
