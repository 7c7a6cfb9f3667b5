-- A whale: a big creature lying in the background (the hero walks past it). It breathes in what
-- it may eat (a yakky) that comes within reach in front of it, holds it for a breath, then blows
-- it out far ahead and up, as far as nothing solid is in the way; there it drops.
ObjectData = {
    DoesNotMove = true,
    DoesNotAnimate = false,
    Extensions = {
        LevelEditorExtension = {},
        EaterExtension = {
            sucks_food = true,
            length_forward = 50.0,
            length_sideways = 0.0,
            radius = 36.0,
            windup_frames = 0,
            frames_to_eat = 1,
            excess_frames = 0,
        },
        HoldingExtension = {},
        FlippableExtension = {},
        PositionExtension = { foreground = false, background = true },
        PhysicsExtension = { mass = 50.0, restitution = 0.0 },
    },
    MotionModel = {
        Motions = {
            -- Its only frame is its open mouth: "eat" on frame 0 lets it breathe food in.
            { Name = "eat", Animations = {
                { Path = "DATA:images/whale.anim", Name = "body", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/whale.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/whale.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "eat",
    },
}

help_text_header = "$3041"
help_text_tip = "$3141"
-- Steps it holds its breath, and where it blows to from its own position (forward, then up).
breath_steps = 20
blow_forward = 420
blow_up = -150

breath = 0

function OnInit()
    breath = 0
end

function OnReset()
    breath = 0
end

function OnEat(guid)
    breath = breath_steps
end

function Update()
    local holding = this:GetHoldingExtension()
    if not holding:IsHoldingAny() then
        return
    end
    if breath > 0 then
        breath = breath - 1
        return
    end
    local forward = blow_forward
    if this:GetFlipped() then
        forward = -forward
    end
    local mouth = this:GetPosition()
    local target = mouth + Vector2(fixed_float(forward), fixed_float(blow_up))
    local blown = {}
    for held in holding:GetHolds() do
        blown[#blown + 1] = held
    end
    holding:ReleaseAll()
    for i = 1, #blown do
        blown[i]:ResolveEjection(this, mouth, target, Vector2(0, 0))
    end
end
