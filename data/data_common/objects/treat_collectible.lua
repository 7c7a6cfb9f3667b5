-- The level's golden treat, a collectible: the heroes cannot touch it while the level runs, so it
-- must be brought to the goal some other way: the cart scoops it up, and the cart that reaches
-- the goal with it inside collects it (once a run).
ObjectData = {
    DoesNotMove = false,
    DoesNotAnimate = true,
    Extensions = {
        -- Locked by its blueprint: a golden treat is part of the level a maker builds, never an item
        -- the player is handed in the toolbar when the level is played.
        LevelEditorExtension = { locked = true },
        CollectibleExtension = {},
        EdibleExtension = { Eaters = { "cart" } },
        PositionExtension = {},
        PhysicsExtension = { mass = 1.0, restitution = 0.1 },
    },
    MotionModel = {
        Motions = {
            { Name = "treat", Animations = {
                { Path = "DATA:images/treats/treat_collectible.anim", Name = "treat", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/treats/treat_collectible.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/treat_collectible.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "treat",
    },
}

help_text_header = "$3032"
help_text_tip = "$3132"
counted = false

function OnInit()
    counted = false
end

function OnReset()
    counted = false
end

-- Called by the cart that carries this treat to the goal.
function OnCarriedToGoal()
    if counted then
        return
    end
    counted = true
    local hash = this:GetBlueprintHash()
    World_BeginCollectItem(hash)
    World_EndCollectItem(hash)
end
