-- A small walking creature: it strides along, stands to catch its breath, blinks and sways while
-- it stands, and leaps. Its motions are drawn by the animation tool ("vrik_animtool walker").
ObjectData = {
    DoesNotMove = false,
    DoesNotAnimate = false,
    Extensions = {
        LevelEditorExtension = {},
        PositionExtension = {},
        WalkingExtension = {},
        PhysicsExtension = { mass = 6.0, restitution = 0.1 },
    },
    MotionModel = {
        Motions = {
            {
                Name = "standing",
                Animations = {
                    { Path = "DATA:animations/walker/idle.anim", Name = "breathe", MinFreq = 0, MaxFreq = 1 },
                    { Path = "DATA:animations/walker/blink.anim", Name = "blink", MinFreq = 3, MaxFreq = 6 },
                    { Path = "DATA:animations/walker/idle.anim", Name = "sway", MinFreq = 2, MaxFreq = 5, PingPong = true },
                },
            },
            {
                Name = "walk",
                Animations = {
                    { Path = "DATA:animations/walker/walk_v3.anim", Name = "stride", MinFreq = 0, MaxFreq = 0 },
                    { Path = "DATA:animations/walker/walk_v2.anim", Name = "shuffle", MinFreq = 4, MaxFreq = 8, ReversePlayback = true },
                },
            },
            {
                Name = "jump",
                Animations = {
                    { Path = "DATA:animations/walker/jump.png", Name = "leap", MinFreq = 0, MaxFreq = 0 },
                },
            },
        },
        DefaultAnimation = "walk",
    },
    -- Its looks where it is offered (the toolbar, dialogs): the walker standing. They are not
    -- motions of the walker in the level, whose random picks of idle animations (and with them
    -- its shape) must not shift with its art.
    Looks = {
        toolbar = "DATA:images/walker.anim",
        outline = "DATA:images/outlines/walker.anim",
    },
}

help_text_header = "$3040"
help_text_tip = "$3140"
-- Placed: nothing to set up; the engine calls it on every object it places.
function OnInit()
end
