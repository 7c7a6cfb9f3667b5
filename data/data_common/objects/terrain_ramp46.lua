-- Terrain piece: a ramp of 46 degrees, too steep to climb.
-- A static platform whose picture is its collision shape; the level stamps it into the
-- terrain mask.
ObjectData = {
    DoesNotMove = true,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = { rotate_divisions = 0, rotateable_only_in_editor = true },
        PlatformExtension = { base_image = "DATA:images/terrain/ramp46.png" },
        PositionExtension = {},
        PhysicsExtension = {},
    },
    MotionModel = {
        Motions = {
            { Name = "piece", Animations = {
                { Path = "DATA:images/terrain/ramp46.anim", Name = "ramp46", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/terrain/ramp46.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/ramp46.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "piece",
    },
}

help_text_header = "$3028"
help_text_tip = "$3128"
function OnInit()
end
