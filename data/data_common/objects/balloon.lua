-- A balloon: an internal force a quarter stronger than gravity makes it rise slowly.
ObjectData = {
    DoesNotMove = false,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = {},
        InternalForceExtension = { counteractGravityPercent = 1.25 },
        PositionExtension = {},
        PhysicsExtension = { mass = 1.0, restitution = 0.3 },
    },
    MotionModel = {
        Motions = {
            { Name = "float", Animations = {
                { Path = "DATA:images/balloon.anim", Name = "balloon", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/balloon_icon.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/balloon.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "float",
    },
    -- Its string, drawn behind it wherever the level shows it; drawn only, so the balloon
    -- alone is its shape.
    Looks = {
        backdrop = "DATA:images/balloon_string.anim",
    },
}

help_text_header = "$3005"
help_text_tip = "$3105"
function OnInit()
end
