-- The puzzle map: the hub list (one group per story hub, in a list that scrolls) and the level
-- map of one hub (rows of level tiles made from the templates below), with the save-as dialog
-- and the message box.
miscellaneous = { screen_bounds = { 1024, 768 } }

include("DATA:gui/widget_kit.lua")
local ink, light = WidgetKit.ink, WidgetKit.light
local faint = { r = 120, g = 110, b = 100, alpha = 255 }
local button = WidgetKit.buttonMaker(WidgetKit.menuSounds)
local label, panelLabel = WidgetKit.label, WidgetKit.panelLabel

-- The story hubs the map shows; each gets a group in the hub list.
Hubs = { "Forest", "Desert", "Cave", "Peaks", "Bonus" }

local hubItems = {}
for i, hub in ipairs(Hubs) do
    hubItems[i] = {
        name = hub .. "Group", width = 600, height = 70, hit_top_left = { -300, -35 }, hit_bottom_right = { 300, 35 },
        parent_ext = { children = {
            -- The hub's title on a button that takes clicks on the whole of its picture.
            button(hub .. "Button", -90, 0, hub),
            -- What the count beside it counts: a treat, as a won level's dialog shows one eaten.
            { name = hub .. "CollectibleImage", position = { 130, 0 }, width = 40, height = 40,
              anim_ext = { animation = "treat/treat_win_filled.anim", auto_hitregion = false } },
            { name = hub .. "CollectibleText", position = { 225, 0 }, width = 10, height = 10,
              text_ext = { font = "default", text = "0/0", style = "centre centy dropshadow", colour = light } },
        } },
    }
end

-- Level map layout.
LevelMapItemsPerRow = 4
LevelMapItemWidth = 220
LevelMapItemHeight = 180

-- A level tile: its picture, number, name and the optional buttons. A click on the name of a
-- `renamable` tile (the player's own level) renames the level; the name lights up under the cursor.
local function tile(extra, children, renamable)
    local name = { name = "Name", position = { 0, 62 }, width = 180, height = 24, hit_top_left = { -90, -12 }, hit_bottom_right = { 90, 12 },
                   text_ext = { font = "default", text = "", style = "centre centy", colour = ink } }
    if renamable then
        name.button_ext = { over_growth = 1 }
        name.text_ext.hover_colour = { r = 170, g = 70, b = 20, alpha = 255 }
    end
    local kids = {
        { name = "Number", position = { -80, -70 }, width = 10, height = 10,
          text_ext = { font = "default", text = "", style = "centre centy", colour = ink } },
        name,
    }
    for _, c in ipairs(children or {}) do kids[#kids + 1] = c end
    -- Why a level file was refused, wrapped where its picture would be.
    kids[#kids + 1] = { name = "Reason", position = { -85, -45 }, width = 170, height = 80,
                        text_ext = { font = "small", text = "", multiline = true, autowrap = true, colour = ink } }
    -- The level's picture, drawn smaller than it is stored so that the name below it and the
    -- number and buttons at the corners stand clear of it.
    kids[#kids + 1] = { name = "Thumbnail", position = { 0, -18 }, width = 189, height = 142,
                        sprite_ext = { sprite = "", scale = { 0.75, 0.75 } } }
    -- The cursor finds the tile and its buttons, never its pictures and labels: a widget's hit
    -- rectangle runs from its position to its size, so the picture's would reach past the tile
    -- over its neighbours, lighting up and opening this tile there.
    for _, kid in ipairs(kids) do
        if not kid.button_ext then kid.enabled = false end
    end
    local w = {
        name = "LevelTile", width = 200, height = 170, hit_top_left = { -100, -85 }, hit_bottom_right = { 100, 85 },
        button_ext = { over_growth = 1.05 },
        parent_ext = { children = kids },
        sprite_ext = { sprite = "DATA:animations/gui/tile.png" },
    }
    for k, v in pairs(extra or {}) do w[k] = v end
    return w
end

local function collectibles(name, y)
    local kids = {}
    for d = 0, 2 do
        kids[d + 1] = { name = d .. name, position = { (d - 1) * 30, 0 }, width = 24, height = 24,
                        anim_ext = { animation = "world/blank.anim", auto_hitregion = false, additional_scale = 0.55 } }
    end
    return { name = name, position = { 0, y }, width = 90, height = 24, parent_ext = { children = kids } }
end

local function smallButton(name, x, y, text)
    return { name = name, position = { x, y }, width = 40, height = 28, hit_top_left = { -20, -14 }, hit_bottom_right = { 20, 14 },
             button_ext = {}, anim_ext = { animation = "gui/button_small.anim", do_not_animate = true, additional_scale = 1 },
             text_ext = { font = "default", text = text, style = "centre centy", colour = ink } }
end

-- Its hit rectangle is centred like the rows', so it never covers the tiles below it; the title
-- stands above where a message box's top edge comes.
LevelMapHubTitle = { name = "LevelMapHubTitle", width = 1024, height = 180,
    hit_top_left = { -512, -90 }, hit_bottom_right = { 512, 90 },
    parent_ext = { children = { label("HubTitle", 0, -50, "", "title") } } }
-- A locked tile wears a lock; a click on it says how to open it.
LevelMapItemLocked = tile({ sprite_ext = { sprite = "DATA:animations/gui/tile_locked.png" } }, {
    { name = "Lock", position = { 0, -5 }, width = 72, height = 72,
      sprite_ext = { sprite = "DATA:animations/gui/in_game/radial_lock.png", scale = { 1.5, 1.5 } } } })
-- A level the player has not opened yet wears a red tag that says so.
local newMark = { name = "NewMark", position = { -60, -40 }, width = 56, height = 24,
                  sprite_ext = { sprite = "DATA:animations/gui/new_tag.png" },
                  text_ext = { font = "small", text = "$1668", style = "centre centy", colour = light } }
LevelMapItemCompleted = tile(nil, { collectibles("Collectibles", 34), collectibles("CollectiblesTray", 34),
    { name = "Badge", position = { 80, -70 }, width = 24, height = 24, sprite_ext = { sprite = "DATA:animations/gui/badge.png" } } })
LevelMapItemIncomplete = tile(nil, { collectibles("Collectibles", 34), collectibles("CollectiblesTray", 34) })
LevelMapBonusItemCompleted = LevelMapItemCompleted
LevelMapBonusItemIncomplete = LevelMapItemIncomplete
LevelMapNewItem = tile(nil, { button("NewButton", 0, 0, "$1670", { width = 140, hit_top_left = { -70, -24 }, hit_bottom_right = { 70, 24 } }) })
LevelMapCustomItem = tile(nil, { collectibles("Collectibles", 40), collectibles("CollectiblesTray", 40), smallButton("DeleteButton", 80, -70, "X"),
    smallButton("FriendsButton", 80, -35, "^") }, true)
LevelMapCustomItemNew = tile(nil, { collectibles("Collectibles", 40), collectibles("CollectiblesTray", 40), smallButton("DeleteButton", 80, -70, "X"),
    smallButton("FriendsButton", 80, -35, "^"),
    newMark }, true)
LevelMapWorkshopLink = tile(nil, { button("WorkshopButton", 0, 0, "$1671", { width = 140, hit_top_left = { -70, -24 }, hit_bottom_right = { 70, 24 } }) })
LevelMapWorkshopItem = tile(nil, { collectibles("Collectibles", 40), collectibles("CollectiblesTray", 40), smallButton("DeleteButton", 80, -70, "X") })
LevelMapWorkshopItemNew = tile(nil, { collectibles("Collectibles", 40), collectibles("CollectiblesTray", 40), smallButton("DeleteButton", 80, -70, "X"),
    newMark })
-- A workshop level to browse: its preview, title and author (light, on the preview's top), and a
-- button to subscribe to it (or unsubscribe), or the mark of the player's own level.
LevelMapBrowseItem = tile(nil, {
    { name = "Author", position = { 0, -58 }, width = 180, height = 20,
      text_ext = { font = "small", text = "", style = "centre centy dropshadow", colour = light, dropshadow_distance = 1 } },
    button("SubscribeButton", 0, 28, "$2901", { width = 150, hit_top_left = { -75, -24 }, hit_bottom_right = { 75, 24 } }),
    -- In the button's place on the player's own level.
    { name = "YoursMark", position = { 0, 28 }, width = 150, height = 36, visible = false,
      sprite_ext = { sprite = "DATA:animations/gui/own_tag.png" },
      text_ext = { font = "default", text = "$2907", style = "centre centy", colour = light } } })

-- Each hub's level map has its own picture (the level map shows the hub's, else "default").
LevelMapBacks = {
    default = "DATA:animations/gui/map.png",
    Forest = "DATA:animations/gui/map_forest.png",
    Desert = "DATA:animations/gui/map_desert.png",
    Cave = "DATA:animations/gui/map_cave.png",
    Peaks = "DATA:animations/gui/map_peaks.png",
    Bonus = "DATA:animations/gui/map_bonus.png",
    LevelEditor = "DATA:animations/gui/map_editor.png",
    Workshop = "DATA:animations/gui/map_workshop.png",
}

-- A dialog over the whole screen; its children are placed in screen coordinates, and the map
-- picture lies under them.
local function fullDialog(name, children)
    children[#children + 1] = { name = name .. "Back", position = { 512, 384 }, width = 1024, height = 768,
                                enabled = false, sprite_ext = { sprite = "DATA:animations/gui/map.png" } }
    return {
        name = name, position = { 0, 0 }, width = 1024, height = 768, visible = false, enabled = false,
        hit_top_left = { 0, 0 }, hit_bottom_right = { 1024, 768 },
        parent_ext = { children = children },
        modal_ext = { fade_colour = { r = 0, g = 0, b = 0, alpha = 0 } },
    }
end

widgets = {
    {
        name = "SaveAsDialog", position = { 512, 384 }, width = 400, height = 220, visible = false, enabled = false,
        hit_top_left = { -200, -110 }, hit_bottom_right = { 200, 110 },
        parent_ext = { children = {
            panelLabel("SaveAsTitle", 0, -75, "$1672"),
            { name = "SaveAsEditBox", position = { -150, -22 }, width = 300, height = 24,
              text_ext = { font = "default", can_edit = true, max_length = 290, colour = ink } },
            { name = "SaveAsField", position = { 0, -10 }, width = 320, height = 36, sprite_ext = { sprite = "DATA:animations/gui/field.png" } },
            -- Why the name typed cannot be taken (none, or another level's), between the field and
            -- the buttons.
            { name = "SaveAsRefusal", position = { 0, 25 }, width = 10, height = 10,
              text_ext = { font = "small", text = "", style = "centre centy", colour = { r = 160, g = 30, b = 20, alpha = 255 } } },
            button("SaveAsAcceptButton", -90, 65, "$7"),
            button("SaveAsCancelButton", 90, 65, "$8"),
        } },
        modal_ext = { fade_colour = { r = 0, g = 0, b = 0, alpha = 90 } },
        sprite_ext = { sprite = "DATA:animations/gui/panel.png" },
    },
    WidgetKit.messageBox(button, {}),
    fullDialog("LevelMapDialog", {
        button("LevelMapBackButton", 100, 720, "$1673"),
        -- The track lies under the thumb's whole way (the bar's length, from its top); the track
        -- picture is 12 x 300.
        { name = "ScrollerBarImage", position = { 1012, 320 }, width = 12, height = 560,
          sprite_ext = { sprite = "DATA:animations/gui/track.png", scale = { 1, 560 / 300 } } },
        -- Only rows wholly inside the list are shown, and it ends above the Back button.
        {
            name = "LevelListBox", position = { 0, 0 }, width = 1024, height = 630,
            parent_ext = { children = {
                { name = "LevelListBar", position = { 1000, 40 }, width = 24, height = 560,
                  parent_ext = { children = {
                      { name = "LevelListThumb", width = 24, height = 24, hit_top_left = { -12, -12 }, hit_bottom_right = { 12, 12 },
                        drag_ext = {}, sprite_ext = { sprite = "DATA:animations/gui/thumb.png" } },
                  } },
                  scrollbar_ext = { scroller = "LevelListThumb" } },
            } },
            listbox_ext = { scrollbar = "LevelListBar", item_offset = { 512, 90 }, can_select = false,
                            whole_items_only = true },
        },
    }),
    fullDialog("PuzzleMapDialog", {
        label("PuzzleMapTitle", 512, 60, "$1674", "title"),
        button("BackButton", 100, 720, "$1673"),
        {
            name = "WorldListBox", position = { 0, 110 }, width = 1024, height = 560,
            parent_ext = { children = hubItems },
            listbox_ext = { item_offset = { 512, 35 }, item_repeat_offset = 10, can_select = false },
        },
    }),
}
