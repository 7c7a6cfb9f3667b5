-- A cart: a tub on the ground that rolls with the slope and scoops up the treats that come
-- within reach of its front (an eater that sucks its food in), carrying them inside until the
-- player clicks it, which tips them out. A golden treat it carries to the goal counts as
-- collected, as if the hero had picked it up.
ObjectData = {
    DoesNotMove = false,
    DoesNotAnimate = false,
    Extensions = {
        LevelEditorExtension = {},
        EaterExtension = {
            sucks_food = true,
            length_forward = 0.0,
            length_sideways = 0.0,
            radius = 30.0,
            windup_frames = 0,
            frames_to_eat = 1,
            excess_frames = 0,
        },
        HoldingExtension = {},
        RollingExtension = {},
        ClickableExtension = { use_zone_one = true, highlight_offset_x = 0.0, highlight_offset_y = -16.0 },
        PositionExtension = {},
        -- Tilted with the ground it rolls on, never over onto its back.
        PhysicsExtension = { mass = 12.0, restitution = 0.0, keep_upright = true },
    },
    MotionModel = {
        Motions = {
            -- Its only frame is the scoop, always open: "eat" on frame 0 lets it suck food in.
            { Name = "eat", Animations = {
                { Path = "DATA:images/cart.anim", Name = "tub", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/cart.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/cart.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "eat",
    },
}

help_text_header = "$3008"
help_text_tip = "$3108"
-- How near the goal's centre the cart's centre must come for its load to count.
goal_reach = fixed_float(48)

function OnInit()
end

function Update()
    local holding = this:GetHoldingExtension()
    if holding:IsHoldingAny() and World_ScanForGoal(this, goal_reach, false) then
        for carried in holding:GetHolds() do
            carried:CallFunction("OnCarriedToGoal")
        end
    end
end

function OnEat(guid)
end

function OnClick1()
    this:GetHoldingExtension():ReleaseAll()
end
