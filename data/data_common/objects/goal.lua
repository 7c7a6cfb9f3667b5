-- The goal: a star in a golden ring, which the hero reaches to win the level. It has no physics
-- of its own, so the hero passes through it; his body touching the star, or passing through the
-- ring round it, is the win.
ObjectData = {
    DoesNotMove = true,
    DoesNotAnimate = true,
    Extensions = {
        -- Locked by its blueprint: the goal is part of the level a maker builds, never an item
        -- the player is handed in the toolbar when the level is played.
        LevelEditorExtension = { locked = true },
        PositionExtension = {},
        -- Its shape only: the hero's overlap with it is checked; nothing collides with it.
        PhysicsExtension = {},
    },
    MotionModel = {
        Motions = {
            { Name = "show", Animations = {
                { Path = "DATA:images/goal.anim", Name = "star", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/goal.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/goal.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "show",
    },
    -- A glow drawn behind the star wherever the level shows it, so the goal reads at a glance
    -- on every background. Drawn only: it is no shape, and the ring it draws is reached by the
    -- script below (RingRadius).
    Looks = {
        backdrop = "DATA:images/goal_glow.anim",
    },
}

help_text_header = "$3012"
help_text_tip = "$3112"
-- Whether Vrik has reached the goal in this run, and where the goal holds him when he reached it
-- off the ground (floating up on anti-gravity, blown up by a fan, falling through it) or in the
-- ring beside the star; nil while it holds none. A Vrik that walks into the star is stopped and
-- stands on his own ground instead.
reached = false
held = nil
-- How near Vrik was to the goal's middle on the last step his body was inside its ring (the
-- square of the distance); nil while he is outside it.
closest = nil

-- The goal's reach, in units from its middle: the outer edge of its glow's golden ring
-- (DATA:images/goal_glow.png). The star is far smaller than the ring round it, so a Vrik can pass
-- through the ring beside the star; that is reaching the goal as much as touching the star.
RingRadius = 40

function OnInit()
    reached = false
    held = nil
    closest = nil
    this:EnableCollisions(false)
end

function OnReset()
    reached = false
    held = nil
    closest = nil
end

-- Off the ground: nothing but Vrik's own steps (walking, standing, rising) keeps him still; the
-- forces that carried him there (gravity, anti-gravity, a fan's wind) would take him on past.
local function IsOffTheGround(vrik)
    if not vrik:IsWalker() then
        return true
    end
    local state = vrik:GetWalkingExtension():GetState()
    return state ~= WalkingExtension.WES_Walking and state ~= WalkingExtension.WES_Standing and
        state ~= WalkingExtension.WES_Rise
end

-- Keeps Vrik where the goal caught him: his walk is switched off, so he neither lands nor walks
-- on, and each update puts him back there at rest (a forced place leaves no speed) with no push
-- left over.
local function Hold(vrik)
    if vrik:IsWalker() then
        local walking = vrik:GetWalkingExtension()
        if walking:GetState() ~= WalkingExtension.WES_Inactive then
            walking:SetActive(false)
        end
    end
    vrik:ClearImpulses()
    vrik:ForcePosition(held)
end

-- Whether Vrik, inside the ring without touching the star, has passed his nearest point to the
-- middle and is going away again: a Vrik heading into the star touches it before that, so he is
-- caught here only on a way that misses it (or turns back), as near the star as that way came.
local function PassesThroughRing(vrik)
    if vrik == nil or not World_CheckGoalRing(this, fixed_float(RingRadius)) then
        closest = nil
        return false
    end
    local distance = (vrik:GetPosition() - this:GetPosition()):LengthSqr()
    local leaving = closest ~= nil and closest < distance
    closest = distance
    return leaving
end

function Update()
    local vrik = World_GetVrik()
    if World_CheckGoal(this) then
        World_SetWinFlag()
        if not reached then
            reached = true
            if vrik ~= nil and IsOffTheGround(vrik) then
                held = vrik:GetPosition()
            end
        end
        -- Vrik stays at the goal while the win is shown, rather than walking on past it.
        if vrik ~= nil and vrik:IsWalker() then
            local walking = vrik:GetWalkingExtension()
            if walking:GetState() == WalkingExtension.WES_Walking then
                walking:StopWalking()
            end
        end
    elseif not reached and PassesThroughRing(vrik) then
        -- Caught in the ring, on the ground or off it, Vrik is held where he was caught.
        World_SetWinFlag()
        reached = true
        held = vrik:GetPosition()
    end
    if held ~= nil and vrik ~= nil then
        Hold(vrik)
    end
end

-- A treat is being collected: the goal counts it through the level, so it only listens.
function OnBeginCollecting()
end

function OnEndCollecting()
end
