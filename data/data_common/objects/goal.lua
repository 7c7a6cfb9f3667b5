-- The goal: a star the hero walks into to win the level. It has no physics of its own, so the
-- hero passes through it; the overlap of their models is the win.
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
    -- on every background. Drawn only: the star alone is the shape the hero must reach.
    Looks = {
        backdrop = "DATA:images/goal_glow.anim",
    },
}

help_text_header = "$3012"
help_text_tip = "$3112"
-- Whether Vrik has reached the goal in this run, and where the goal holds him when he reached it
-- off the ground (floating up on anti-gravity, blown up by a fan, falling through it); nil
-- while it holds none. A Vrik that walks in is stopped and stands on his own ground instead.
reached = false
held = nil

function OnInit()
    reached = false
    held = nil
    this:EnableCollisions(false)
end

function OnReset()
    reached = false
    held = nil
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
