-- A rubber ball: bouncy, rolls along slopes, counts its bounces from collision reports.
ObjectData = {
    DoesNotMove = false,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = {},
        RollingExtension = {},
        PositionExtension = {},
        PhysicsExtension = { mass = 4.0, restitution = 0.6 },
    },
    MotionModel = {
        Motions = {
            { Name = "show", Animations = {
                { Path = "DATA:images/ball_small.anim", Name = "body", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/ball_small.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/ball_small.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "show",
    },
}

help_text_header = "$3004"
help_text_tip = "$3104"
bounces = 0

function OnInit()
    bounces = 0
end

function OnReset()
    bounces = 0
end
