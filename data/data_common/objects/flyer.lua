-- A flyer: holds its speed in one screen direction against gravity and turns about when it
-- bumps into something. It starts flying right.
ObjectData = {
    DoesNotMove = false,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = {},
        FlyingExtension = { speed = 3.0, flip_when_collide = true },
        InternalForceExtension = {},
        PositionExtension = {},
        PhysicsExtension = { mass = 3.0, restitution = 0.5, sleep_enabled = false },
    },
    MotionModel = {
        Motions = {
            { Name = "fly", Animations = {
                { Path = "DATA:images/flyer.anim", Name = "body", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/flyer.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/flyer.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "fly",
    },
}

help_text_header = "$3011"
help_text_tip = "$3111"
function OnInit()
    local flying = this:GetFlyingExtension()
    if flying and FlyingExtension then
        flying:SetState(FlyingExtension.FS_Right)
    end
end
