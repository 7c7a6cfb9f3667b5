-- Terrain piece: a stretch of ground as wide as the level, deep enough to lay a level on.
-- A static platform whose picture is its collision shape; the level stamps it into the
-- terrain mask.
ObjectData = {
    DoesNotMove = true,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = { rotate_divisions = 0, rotateable_only_in_editor = true },
        PlatformExtension = { base_image = "DATA:images/terrain/ground.png" },
        PositionExtension = {},
        PhysicsExtension = {},
    },
    MotionModel = {
        Motions = {
            { Name = "piece", Animations = {
                { Path = "DATA:images/terrain/ground.anim", Name = "ground", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/terrain/ground.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/ground.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "piece",
    },
}

help_text_header = "$3043"
help_text_tip = "$3143"
function OnInit()
end
