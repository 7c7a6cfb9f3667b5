-- The title screen: an evening of stars over blue hills, a wheel of ground slices and a wheel of light
-- turning behind the title, a cake hopping in the corner with its rope, and the menu buttons. The options, credits and message box
-- dialogs live here too.
miscellaneous = { screen_bounds = { 1024, 768 } }

include("DATA:gui/widget_kit.lua")
local button = WidgetKit.buttonMaker(WidgetKit.menuSounds)
local label, dialog = WidgetKit.label, WidgetKit.dialog

-- A wheel of slices (eight unless told); the code turns the k-th slice to angle + k * slice_angle.
local function wheel(name, x, y, picture, slices)
    local children = {}
    for k = 1, slices or 8 do
        children[k] = { name = name .. "Slice" .. k, width = 10, height = 10,
                        anim_ext = { animation = picture, auto_hitregion = false } }
    end
    return { name = name, position = { x, y }, width = 10, height = 10, enabled = false,
             parent_ext = { children = children } }
end

GroundRotationParams = { slice_angle = math.pi / 4, rotate_offset = 0, rotate_delta = 0.002 }
LightRotationParams = { slice_angle = math.pi / 4, rotate_offset = math.pi / 8, rotate_delta = -0.003 }

widgets = {
    WidgetKit.optionsDialog(button, label, dialog),
    WidgetKit.creditsDialog(button, label, dialog),
    WidgetKit.messageBox(button, {}),

    label("MainMenuTitle", 512, 130, "$1", "title"),
    button("StartButton", 512, 320, "$1655"),
    button("EditorButton", 512, 390, "$1656"),
    button("WorkshopButton", 512, 460, "$1657"),
    button("OptionsButton", 512, 530, "$1658"),
    button("ExitButton", 512, 600, "$1659"),

    -- The cake and its rope: the code moves the rope (placed from the cake) with the hop.
    { name = "Cake", position = { 820, 650 }, width = 10, height = 10, enabled = false,
      anim_ext = { animation = "menu/cake.anim", custom_fps = 12, auto_hitregion = false },
      parent_ext = { children = {
          { name = "Rope", width = 10, height = 10, enabled = false,
            anim_ext = { animation = "menu/rope.anim", auto_hitregion = false } },
      } } },
    -- Soft beams turning behind the title, which they light rather than cross out: eight beams
    -- in all, each slice's picture holding the two that lie on one line.
    wheel("MainMenuLight", 512, 130, "menu/light.png", 4),
    wheel("Ground", 512, 980, "menu/slice.png"),
    { name = "MainMenuBack", position = { 512, 384 }, width = 1024, height = 768, enabled = false,
      sprite_ext = { sprite = "DATA:animations/menu/sky.png" } },
}
