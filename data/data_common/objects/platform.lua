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
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/platforms/plain.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/plain.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "ledge",
    },
}

help_text_header = "Platform"
help_text = "A fixed ledge to stand on."

-- Placed: nothing to set up; the engine calls it on every object it places.
function OnInit()
end
