-- A trapdoor: a board that stays where it is put and stands in the way of what moves (the hero
-- turns back from it, things rest on it) while it is shut; it opens (and lets what rests on it
-- fall) when the player clicks it or presses left shift. A new run shuts it again. It is no part
-- of the ground: the hero walks on the ground alone, so it carries no walker.
ObjectData = {
    DoesNotMove = true,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = { rotate_divisions = 0 },
        ClickableExtension = { use_zone_one = true },
        PositionExtension = {},
        PhysicsExtension = { mass = 50.0, restitution = 0.0 },
    },
    MotionModel = {
        Motions = {
            { Name = "shut", Animations = {
                { Path = "DATA:images/trapdoor.anim", Name = "door", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/trapdoor.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/trapdoor.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "shut",
    },
}

help_text_header = "$3030"
help_text_tip = "$3130"
function OnInit()
    this:GetClickableExtension():SetHotkey(ClickableExtension.KEY_LShift)
    -- Held where it is put: what meets it is stopped, it is never pushed.
    this:EnablePhysics(false)
end

-- How far beyond its box a resting body may lie and still be woken when it opens: a body that
-- rests on it is held a fraction of a unit above its top.
local reach = fixed_float(4)
local half = fixed_float(0.5)

function OnClick1()
    this:SetVisibility(false)
    this:EnableCollisions(false)
    -- What rests on it, or against it, moves again.
    local at = this:GetPosition()
    local width = this:GetWidth() * half + reach
    local height = this:GetHeight() * half + reach
    for other in World_GetObjects() do
        if other:GetID() ~= this:GetID() and other:IsVisible() then
            local d = other:GetPosition() - at
            if fixed_math.abs(d.x) <= width + other:GetWidth() * half and
                fixed_math.abs(d.y) <= height + other:GetHeight() * half then
                other:WakeUpPhysics()
            end
        end
    end
end
