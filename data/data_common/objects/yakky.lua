-- A yakky: a blob of pig barf lying about. It is in the hero's way (the hero turns back from it)
-- and nothing eats it but a whale, which breathes it in and blows it away.
ObjectData = {
    DoesNotMove = false,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = {},
        EdibleExtension = { Eaters = { "whale" } },
        PositionExtension = {},
        PhysicsExtension = { mass = 6.0, restitution = 0.0 },
    },
    MotionModel = {
        Motions = {
            { Name = "blob", Animations = {
                { Path = "DATA:images/yakky.anim", Name = "blob", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/yakky.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/yakky.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "blob",
    },
}

help_text_header = "$3042"
help_text_tip = "$3142"
function OnInit()
end
