-- A shifter: looks like a crate but collides as a long plank ("flat") or a post ("tall"), the
-- frames of its motion "alt_collision"; it starts as a plank.
ObjectData = {
    DoesNotMove = false,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = { rotate_divisions = 0 },
        AltCollisionExtension = {},
        PositionExtension = {},
        PhysicsExtension = { mass = 10.0, restitution = 0.1 },
    },
    MotionModel = {
        Motions = {
            { Name = "show", Animations = {
                { Path = "DATA:images/shifter.anim", Name = "crate", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "alt_collision", Animations = {
                { Path = "DATA:images/shifter_flat.anim", Name = "flat", MinFreq = 0, MaxFreq = 0 },
                { Path = "DATA:images/shifter_tall.anim", Name = "tall", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/shifter.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/shifter.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "show",
    },
}

help_text_header = "$3022"
help_text_tip = "$3122"
function OnInit()
    this:SetAltCollision("flat")
end
