-- A wooden box: a plain physics body that falls, tumbles and comes to rest.
ObjectData = {
    DoesNotMove = false,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = { rotate_divisions = 0 },
        PositionExtension = {},
        PhysicsExtension = { mass = 10.0, restitution = 0.1 },
    },
    -- The crate it shows is also its collision shape: a solid square.
    MotionModel = {
        Motions = {
            { Name = "show", Animations = {
                { Path = "DATA:images/box.anim", Name = "body", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "show",
    },
    -- Its looks where it is offered (the toolbar, dialogs).
    Looks = {
        toolbar = "DATA:images/box.anim",
        outline = "DATA:images/outlines/box.anim",
    },
}

help_text_header = "$3007"
help_text_tip = "$3107"
-- Placed: nothing to set up; the engine calls it on every object it places.
function OnInit()
end
