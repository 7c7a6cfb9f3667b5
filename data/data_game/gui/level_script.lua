-- The layout every level script of the game's own levels runs on. A level script (the level's
-- name with ".lua", beside the level file) is a screen file: this file runs first into the same
-- table, then the level's own file, which usually holds one call:
--
--   Tutorial.NewItem("terrain_floor", "$3300", "$3301")  -- an item handed out here first
--   Tutorial.Hint {
--       title = "$3200", text = "$3201",  -- what is new, and what to try
--       at = { 512, 190 },                 -- the panel's centre (optional)
--       point = { 520, 600 },              -- where the arrow's tip points (optional)
--   }
--
-- The new-item dialog (story levels not yet won) shows the item first. The hint panel shows
-- once the level is on screen and no dialog is open, and goes on a click on it or when Play is
-- pressed (a run starts, or the message says what is still to be placed). It steps aside while
-- a dialog of the level's screen is open. The events are the Creator's level-script events; a
-- level file that defines one of them itself replaces the one here.
miscellaneous = { screen_bounds = { 1024, 768 } }
widgets = {}

local ink = { r = 60, g = 30, b = 10, alpha = 255 }
local soft = { r = 120, g = 90, b = 60, alpha = 255 }
local panelWidth, panelHeight = 480, 170

Tutorial = {}

Tutorial.items = {}

-- Several calls show their items one after another.
function Tutorial.NewItem(name, title, text)
    Tutorial.items[#Tutorial.items + 1] = { name = name, title = title, text = text }
end

function Tutorial.Hint(hint)
    local at = hint.at or { 512, 190 }
    local w, h = panelWidth, panelHeight
    widgets[#widgets + 1] = {
        name = "TutorialHint", position = at, width = w, height = h, visible = false, enabled = false,
        hit_top_left = { -w / 2, -h / 2 }, hit_bottom_right = { w / 2, h / 2 },
        button_ext = { over_growth = 1.0 },
        sound_ext = { click = { patch = "vrik2/GUI/click" } },
        -- The panel picture (400 x 260) stretched over the whole panel.
        sprite_ext = { sprite = "DATA:animations/gui/panel.png", scale = { w / 400, h / 260 } },
        parent_ext = { children = {
            { name = "TutorialHintTitle", position = { 0, -h / 2 + 26 }, width = 10, height = 10,
              text_ext = { font = "title", text = hint.title or "", style = "centre centy", colour = ink } },
            { name = "TutorialHintText", position = { -w / 2 + 28, -h / 2 + 48 }, width = w - 56, height = h - 84,
              text_ext = { font = "default", text = hint.text or "", multiline = true, autowrap = true, colour = ink } },
            { name = "TutorialHintClose", position = { 0, h / 2 - 20 }, width = 10, height = 10,
              text_ext = { font = "default", text = "$3199", style = "centre centy", colour = soft } },
        } },
    }
    if hint.point then
        widgets[#widgets + 1] = {
            -- The arrow is drawn centred on its widget; its tip lies 26 below the centre.
            name = "TutorialArrow", position = { hint.point[1], hint.point[2] - 26 }, width = 48, height = 64,
            visible = false, enabled = false,
            hit_top_left = { 0, 0 }, hit_bottom_right = { 0, 0 },
            anim_ext = { animation = "gui/tutorial_arrow.anim", do_not_animate = true, auto_hitregion = false },
        }
    end
    Tutorial.hint = hint
end

-- The hint's state: waiting for the level to be on screen, shown, or done with.
local shown, done, revealed = false, false, 0

local function show(visible)
    shown = visible
    World_ShowTutorialWidget("TutorialHint", visible)
    if Tutorial.hint and Tutorial.hint.point then
        World_ShowTutorialWidget("TutorialArrow", visible)
    end
end

local function dismiss()
    if Tutorial.hint and not done then
        done = true
        show(false)
    end
end

function OnUpdateNotPlaying(dt)
    -- The new items first: each dialog opens in turn and the hint waits until they have closed.
    local item = Tutorial.items[revealed + 1]
    if item then
        revealed = revealed + 1
        World_ShowNewItem(item.name, item.title or "$1686", item.text or "")
        return
    end
    if Tutorial.hint and not done and not shown then show(true) end
end

function OnUpdateInModal(dt)
    if shown then show(false) end
end

function OnStartSimulation()
    dismiss()
end

-- Play pressed with items still in the toolbar: the player has moved on from the hint, and the
-- message that says what is missing is enough.
function OnPlayRefused()
    dismiss()
end

function OnWidgetClicked(name)
    if name == "TutorialHint" then dismiss() end
end
