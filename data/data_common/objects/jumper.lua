-- A jumper: a crate that hops when the player clicks it while the level runs: up and forward,
-- the way it faces (to the right, or to the left once flipped), far enough to clear the spot
-- it stood on. It never moves by itself, so the player knows where it will land.
ObjectData = {
    DoesNotMove = false,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = {},
        ClickableExtension = { use_zone_one = true },
        FlippableExtension = {},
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

help_text_header = "$3017"
help_text_tip = "$3117"
-- The push of one hop: forward along its facing, and up.
hop_forward = 2800
hop_up = -6000

hops = 0

function OnInit()
    hops = 0
end

function OnReset()
    hops = 0
end

function OnClick1()
    hops = hops + 1
    local forward = hop_forward
    if this:GetFlipped() then
        forward = -forward
    end
    this:ApplyImpulse(Vector2(fixed_float(forward), fixed_float(hop_up)))
end
