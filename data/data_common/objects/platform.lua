-- A static platform: never moves, never animates, skips all updates. It shows the plain ledge
-- picture, which is also its collision shape, until the level or the editor gives it another.
ObjectData = {
    DoesNotMove = true,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = { rotate_divisions = 0 },
        PositionExtension = {},
        PhysicsExtension = {},
        PlatformExtension = { base_image = "DATA:images/platforms/plain.png" },
    },
    MotionModel = {
        Motions = {
            { Name = "ledge", Animations = {
                { Path = "DATA:images/platforms/plain.anim", Name = "plain", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken. A frame per
            -- theme (forest, desert, cave, peak): the toolbar shows the level theme's ledge.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/platforms/themed.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/themed.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "ledge",
    },
}

help_text_header = "$3019"
help_text_tip = "$3119"
-- Placed: nothing to set up; the engine calls it on every object it places.
function OnInit()
end
