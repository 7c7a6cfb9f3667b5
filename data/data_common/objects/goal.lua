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
function OnInit()
    this:EnableCollisions(false)
end

function Update()
    if World_CheckGoal(this) then
        World_SetWinFlag()
        -- Vrik stays at the goal while the win is shown, rather than walking on past it.
        local vrik = World_GetVrik()
        if vrik ~= nil and vrik:IsWalker() then
            local walking = vrik:GetWalkingExtension()
            if walking:GetState() == WalkingExtension.WES_Walking then
                walking:StopWalking()
            end
        end
    end
end

-- A treat is being collected: the goal counts it through the level, so it only listens.
function OnBeginCollecting()
end

function OnEndCollecting()
end
