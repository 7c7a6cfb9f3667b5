-- An anti-gravity switch: clicked, or with right shift pressed, while the level runs, it turns
-- gravity's pull round for everything in the level; the hero stops walking and floats up. A
-- second click turns it off: gravity comes back and the hero walks on from where it lands.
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
                { Path = "DATA:images/antigravity.anim", Name = "ring", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/antigravity.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/antigravity.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "show",
    },
}

help_text_header = "$3000"
help_text_tip = "$3100"
on = false

function OnInit()
    on = false
    this:EnableCollisions(false)
    this:GetClickableExtension():SetHotkey(ClickableExtension.KEY_RShift)
end

function OnReset()
    on = false
end

function OnClick1()
    on = not on
    if not on then
        World_CancelAntigravity()
    end
end

-- A pull of 600 against gravity's 500: what floats rises slowly, a fifth as fast as it falls.
function Update()
    if on then
        World_CreateAntigravity(fixed_float(600))
    end
end
