-- The level terrain: the one static collision shape of the level, never updated.
ObjectData = {
    DoesNotMove = true,
    DoesNotAnimate = true,
    DoesNotUpdateCollisionZone = true,
    Extensions = {
        LevelEditorExtension = {},
        PositionExtension = {},
    },
    -- Its looks where it is offered (the toolbar, dialogs): a small slope of earth. In the
    -- level the terrain is drawn from the level's own picture.
    Looks = {
        toolbar = "DATA:images/terrain/terrain.anim",
        outline = "DATA:images/outlines/terrain.anim",
    },
}

help_text_header = "$3023"
help_text_tip = "$3123"

-- Placed: nothing to set up; the engine calls it on every object it places.
function OnInit()
end
