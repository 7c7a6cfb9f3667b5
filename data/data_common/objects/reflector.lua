-- A reflector: a steel plate that turns a flyer coming within 16 units of it the way its arrow
-- points: right as it comes from the toolbar, left once flipped, up or down turned a quarter
-- round (it turns in quarter turns). The flyer jumps to the plate's centre and flies straight on
-- from there; it is turned once each time it comes by. It turns the flyers let out while the
-- level runs (by a nest), not one placed in the level. Nothing collides with the plate.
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
                { Path = "DATA:images/reflector.anim", Name = "plate", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "show",
    },
    -- Its looks where it is offered (the toolbar, dialogs).
    Looks = {
        toolbar = "DATA:images/reflector.anim",
        outline = "DATA:images/outlines/reflector.anim",
    },
}

help_text_header = "$3020"
help_text_tip = "$3120"
-- The flight states, as the flying extension numbers them.
FLY_UP, FLY_DOWN, FLY_LEFT, FLY_RIGHT = 0, 1, 2, 3

function OnInit()
    this:EnableCollisions(false)
end

-- The way the arrow points (its facing, mirrored when flipped), to the nearest of the four
-- screen directions; a facing exactly between two takes the sideways one.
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

-- A radius of 16 (squared 256): a flyer at its speed of 3 a step cannot pass without entering.
function Update()
    World_CreateReflector(this, fixed_float(256), Heading())
end
