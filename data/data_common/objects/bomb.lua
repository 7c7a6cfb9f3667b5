-- A bomb: stuck where the player puts it, it goes off when clicked or when left control is
-- pressed while the level runs. It blows a round hole into the ground and walls around it,
-- pushes what stands near, and is gone.
ObjectData = {
    DoesNotMove = true,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = {},
        ClickableExtension = { use_zone_one = true },
        PositionExtension = {},
        -- Its shape only: nothing collides with it.
        PhysicsExtension = {},
    },
    MotionModel = {
        Motions = {
            { Name = "show", Animations = {
                { Path = "DATA:images/bomb.anim", Name = "bomb", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/bomb.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/bomb.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "show",
    },
}

help_text_header = "Bomb"
help_text = "Click it, or press left control, to blow a hole in the wall."

function OnInit()
    this:EnableCollisions(false)
    this:GetClickableExtension():SetHotkey(ClickableExtension.KEY_LControl)
end

function OnClick1()
    if this:GetVisibility() then
        World_CreateExplosion(this:GetPosition(), fixed_float(56), fixed_float(100),
            fixed_float(1000), fixed_float(0))
        this:SetVisibility(false)
    end
end
