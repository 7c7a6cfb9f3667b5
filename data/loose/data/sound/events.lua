-- The sound event project: every event the game plays, by path (matched in any case).
-- Each event: files (one picked at random per start) or layers (all playing in step, each heard
-- while the event's parameter lies in [from, to]), volume 0..1, loop, fadeout in seconds (how
-- long a stop that is not immediate takes), category "sound" (default) or "music".
-- Sample files lie beside this file; the build synthesises them (tools/soundgen).
-- Music tracks: the parameter is 1 while building and 0 while the simulation runs.
local function music(track, theme)
    return {
        path = "vrik2/Music/" .. track, category = "music", loop = true, fadeout = 1.0,
        volume = 0.8, parameter = 1,
        layers = {
            { file = "music/" .. theme .. "_play.wav", from = 0, to = 0.5 },
            { file = "music/" .. theme .. "_build.wav", from = 0.5, to = 1 },
        },
    }
end

Project = {
    name = "vrik2",
    events = {
        -- Interface
        { path = "vrik2/GUI/mouseOver", files = { "gui/mouseover.wav" }, volume = 0.35 },
        { path = "vrik2/GUI/click_no", files = { "gui/click_no.wav" }, volume = 0.6 },
        { path = "vrik2/GUI/pickup", files = { "gui/pickup.wav" }, volume = 0.6 },
        { path = "vrik2/GUI/attach", files = { "gui/attach.wav" }, volume = 0.7 },
        { path = "vrik2/GUI/place", files = { "gui/place.wav" }, volume = 0.7 },
        { path = "vrik2/GUI/error", files = { "gui/error.wav" }, volume = 0.6 },
        { path = "vrik2/GUI/snap", files = { "gui/snap.wav" }, volume = 0.4 },
        { path = "vrik2/GUI/remove", files = { "gui/remove.wav" }, volume = 0.6 },
        { path = "vrik2/GUI/hint", files = { "gui/hint.wav" }, volume = 0.7 },
        { path = "vrik2/GUI/new_item", files = { "gui/new_item.wav" }, volume = 0.8 },
        { path = "vrik2/GUI/poof", files = { "gui/poof.wav" }, volume = 0.7 },
        { path = "vrik2/GUI/new_item_music", files = { "gui/new_item_music.wav" }, volume = 0.8,
          fadeout = 0.5 },
        { path = "vrik2/GUI/item_unlock", files = { "gui/item_unlock.wav" }, volume = 0.8 },
        { path = "vrik2/GUI/completeStar_1st", files = { "gui/completestar_1st.wav" } },
        { path = "vrik2/GUI/completeStar_2nd", files = { "gui/completestar_2nd.wav" } },
        { path = "vrik2/GUI/completeStar_3rd", files = { "gui/completestar_3rd.wav" } },
        { path = "vrik2/GUI/collectPoint_1st", files = { "gui/collectpoint_1st.wav" }, volume = 0.8 },
        { path = "vrik2/GUI/collectPoint_2nd", files = { "gui/collectpoint_2nd.wav" }, volume = 0.8 },
        { path = "vrik2/GUI/collectPoint_3rd", files = { "gui/collectpoint_3rd.wav" }, volume = 0.8 },
        { path = "vrik2/GUI/chest_open", files = { "gui/chest_open.wav" }, volume = 0.8 },
        { path = "vrik2/GUI/button_over", files = { "gui/button_over.wav" }, volume = 0.35 },
        { path = "vrik2/GUI/button_click", files = { "gui/button_click.wav" }, volume = 0.6 },
        { path = "vrik2/GUI/dialog_open", files = { "gui/dialog_open.wav" }, volume = 0.5 },
        { path = "vrik2/GUI/dialog_close", files = { "gui/dialog_close.wav" }, volume = 0.5 },
        { path = "vrik2/GUI/click", files = { "gui/button_click.wav" }, volume = 0.6 },
        { path = "vrik2/GUI/mouseOut", files = { "gui/mouseover.wav" }, volume = 0.2 },
        -- The names the widget toolkit plays on its own: list items and refused typing
        { path = "GUI MouseOver", files = { "gui/mouseover.wav" }, volume = 0.35 },
        { path = "GUI Click 1", files = { "gui/button_click.wav" }, volume = 0.6 },
        { path = "Error", files = { "gui/error.wav" }, volume = 0.6 },
        -- Items
        { path = "vrik2/Items/Goal/Level Complete", files = { "items/level_complete.wav" },
          fadeout = 0.5 },
        { path = "vrik2/Items/General/bounce", files = { "items/bounce.wav" }, volume = 0.6 },
        { path = "vrik2/Items/General/pop", files = { "items/pop.wav" }, volume = 0.6 },
        { path = "vrik2/Items/Fan/loop", files = { "items/fan_loop.wav" }, volume = 0.4,
          loop = true, fadeout = 0.3 },
        { path = "vrik2/Items/Vortex/loop", files = { "items/vortex_loop.wav" }, volume = 0.4,
          loop = true, fadeout = 0.3 },
        -- The hero
        { path = "vrik2/Vrk/General/Vrik Trip Off Platform", files = { "vrk/trip.wav" },
          volume = 0.7 },
        { path = "vrik2/Vrk/General/eat", files = { "vrk/eat.wav" }, volume = 0.7 },
        { path = "vrik2/Vrk/General/happy", files = { "vrk/happy.wav" }, volume = 0.7 },
        { path = "vrik2/Vrk/General/scared", files = { "vrk/scared.wav" }, volume = 0.7 },
        { path = "vrik2/Vrk/General/angry", files = { "vrk/angry.wav" }, volume = 0.7 },
        -- Music: the menus, and the build music of each hub theme (and of levels without one)
        music("FEMusic", "fe"),
        music("PlayBuildMusic", "build"),
        music("PlayBuildMusic_forest", "forest"),
        music("PlayBuildMusic_desert", "desert"),
        music("PlayBuildMusic_cave", "cave"),
        music("PlayBuildMusic_peaks", "peaks"),
    },
}
