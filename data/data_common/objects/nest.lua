-- A nest: when the level runs it lets one flyer out from its middle, flying the way the nest
-- faces (right as it comes from the toolbar, left once flipped, up or down turned a quarter
-- round). The flyer is new for the run and goes when the run stops; reflectors turn only such
-- flyers, not one placed in the level. Nothing collides with the nest.
ObjectData = {
    DoesNotMove = true,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = { rotate_divisions = 4 },
        FlippableExtension = {},
        PositionExtension = {},
        -- Its shape only: nothing collides with it.
        PhysicsExtension = {},
    },
    MotionModel = {
        Motions = {
            { Name = "show", Animations = {
                { Path = "DATA:images/nest.anim", Name = "nest", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "show",
    },
    -- Its looks where it is offered (the toolbar, dialogs).
    Looks = {
        toolbar = "DATA:images/nest.anim",
        outline = "DATA:images/outlines/nest.anim",
    },
}

help_text_header = "$3018"
help_text_tip = "$3118"
-- The flight states, as the flying extension numbers them.
FLY_UP, FLY_DOWN, FLY_LEFT, FLY_RIGHT = 0, 1, 2, 3

released = false

function OnInit()
    released = false
    this:EnableCollisions(false)
end

function OnReset()
    released = false
end

-- The way the nest faces (mirrored when flipped), to the nearest of the four screen
-- directions; a facing exactly between two takes the sideways one.
function Heading()
    local facing = this:GetFacing()
    local x, y = facing.x, facing.y
    if fixed_math.abs(x) < fixed_math.abs(y) then
        if y > fixed_float(0) then
            return FLY_DOWN
        end
        return FLY_UP
    end
    if x > fixed_float(0) then
        return FLY_RIGHT
    end
    return FLY_LEFT
end

-- Scripts update only while the level runs: the first update lets the flyer out.
function Update()
    if released then
        return
    end
    released = true
    -- A pop as the flyer comes out, quieter the farther the hero is.
    Sound_CreateSound("vrik2/Items/General/pop", false, 100, this:GetPosition())
    local flyer = World_CreateObject("flyer", this:GetPosition())
    local flying = flyer and flyer:GetFlyingExtension()
    if flying then
        flying:SetState(Heading())
    end
end
