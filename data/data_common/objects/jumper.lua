-- A jumper: a crate that the player can click while the level runs. Each click makes it hop,
-- a little to the left or right; now and then it shuffles by itself. Both choices come from
-- the simulation's random numbers, so a replay of the same clicks repeats them exactly.
ObjectData = {
    DoesNotMove = false,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = {},
        ClickableExtension = { use_zone_one = true },
        PositionExtension = { foreground = true },
        PhysicsExtension = { mass = 10.0, restitution = 0.1 },
    },
    MotionModel = {
        Motions = {
            { Name = "show", Animations = {
                { Path = "DATA:images/jumper.anim", Name = "crate", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "show",
    },
    -- Its looks where it is offered (the toolbar, dialogs): the crate with an arrow up. They are
    -- not motions of the jumper in the level, whose random hops must not shift with its art.
    Looks = {
        toolbar = "DATA:images/jumper.anim",
        outline = "DATA:images/outlines/jumper.anim",
    },
}

help_text_header = "Jumper"
help_text = "Click it while the level runs and it hops."

hops = 0

function OnInit()
    hops = 0
end

function OnReset()
    hops = 0
end

function Update()
    if fixed_math.random_int_range(1, 40) == 1 then
        local shuffle = fixed_math.random_int_range(-1, 1)
        this:ApplyImpulse(Vector2(fixed_float(shuffle * 300), fixed_float(0)))
    end
end

function OnClick1()
    hops = hops + 1
    local sideways = fixed_math.random_int_range(-4, 4)
    this:ApplyImpulse(Vector2(fixed_float(sideways * 250), fixed_float(-6000)))
end
