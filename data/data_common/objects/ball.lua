-- A rubber ball: bouncy, rolls along slopes, counts its bounces from collision reports.
ObjectData = {
    DoesNotMove = false,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = {},
        RollingExtension = {},
        PositionExtension = {},
        PhysicsExtension = { mass = 4.0, restitution = 0.6 },
    },
    MotionModel = {
        Motions = {
            { Name = "show", Animations = {
                { Path = "DATA:images/ball_small.anim", Name = "body", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/ball_small.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/ball_small.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "show",
    },
}

help_text_header = "$3004"
help_text_tip = "$3104"
bounces = 0
-- Steps left before the next bounce may sound: resting and rolling touch the ground every
-- step, and a rattle of sounds is not a bounce.
quiet = 0

function OnInit()
    bounces = 0
    quiet = 0
end

function OnReset()
    bounces = 0
    quiet = 0
end

-- A landing faster than this (units a step, squared) is a bounce.
local kBounceSpeed2 = fixed_float(4)

-- Each bounce sounds where the ball is, quieter the farther the hero is.
function Update()
    if quiet > 0 then
        quiet = quiet - 1
    end
    local bounced = false
    for report in this:GetCollisionReports() do
        local v = report.relative_velocity
        if v.x * v.x + v.y * v.y > kBounceSpeed2 then
            bounced = true
        end
    end
    if bounced then
        bounces = bounces + 1
        if quiet == 0 then
            quiet = 10
            Sound_CreateSound("vrik2/Items/General/bounce", false, 100, this:GetPosition())
        end
    end
end
