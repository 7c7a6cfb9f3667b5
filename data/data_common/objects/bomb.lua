-- A bomb: stuck where the player puts it, it goes off when clicked or when left control is
-- pressed while the level runs. It pushes what stands near and is gone, and it opens the rock:
-- lying on the ground, hanging over it or set into a wall, it clears a passage from the ground
-- up, a dome over a flat floor wide enough to go through a wall it touches; with no ground in
-- reach (or buried deep in rock) it blows a round hole around itself.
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

help_text_header = "$3006"
help_text_tip = "$3106"
function OnInit()
    this:EnableCollisions(false)
    this:GetClickableExtension():SetHotkey(ClickableExtension.KEY_LControl)
end

-- How far below a point the ground is looked for, and how far to each side of a bomb set into
-- a wall the free air is looked for.
local groundReach = fixed_float(96)
local sideReach = fixed_float(64)

-- The height of the ground straight below `from` (the first solid cell within reach), or nil
-- when `from` is in the rock or nothing solid lies below it in reach. The bomb lets itself drop
-- along the line (the drop stops at the terrain) and then goes back to `at`, where it was.
local function GroundBelow(at, from)
    local to = from + Vector2(fixed_float(0), groundReach)
    this:ResolveEjection(this, from, to, Vector2(fixed_float(0), fixed_float(0)))
    local landed = this:GetPosition().y
    this:ForcePosition(at)
    if landed == from.y or landed == to.y then
        return nil
    end
    return landed
end

-- The ground the passage starts from: under the bomb, or, for a bomb set into a wall, the higher
-- of the grounds beside the wall (so the passage never digs a pit on either side).
local function PassageGround(at)
    local ground = GroundBelow(at, at)
    if ground ~= nil then
        return ground
    end
    local left = GroundBelow(at, at - Vector2(sideReach, fixed_float(0)))
    local right = GroundBelow(at, at + Vector2(sideReach, fixed_float(0)))
    if left == nil or (right ~= nil and right < left) then
        return right
    end
    return left
end

local zero = fixed_float(0)

function Blast()
    local at = this:GetPosition()
    local ground = PassageGround(at)
    if ground == nil then
        World_CreateExplosion(at, fixed_float(56), fixed_float(100), fixed_float(1000), zero)
        return
    end
    -- The push, from the bomb itself; the holes below push nothing (they wake what rests by
    -- them, so it falls in).
    World_CreateExplosion(at, zero, fixed_float(100), fixed_float(1000), zero)
    -- The dome: 116 high over the ground, its foot 4 above it.
    World_CreateExplosion(Vector2(at.x, ground - fixed_float(60)), fixed_float(56), zero, zero, zero)
    -- The floor: five holes side by side whose feet dip 4 into the ground, 130 wide at the
    -- ground and 76 high.
    for step = -2, 2 do
        World_CreateExplosion(Vector2(at.x + fixed_float(step * 24), ground - fixed_float(36)),
            fixed_float(40), zero, zero, zero)
    end
end

function OnClick1()
    if this:GetVisibility() then
        Blast()
        this:SetVisibility(false)
    end
end
