-- A treat: one of a level's three collectibles. The hero picks it up by touching it; it then
-- disappears until the level is run again.
ObjectData = {
    DoesNotMove = true,
    DoesNotAnimate = true,
    Extensions = {
        -- Locked by its blueprint: a treat is part of the level a maker builds, never an item
        -- the player is handed in the toolbar when the level is played.
        LevelEditorExtension = { locked = true },
        CollectibleExtension = {},
        PositionExtension = {},
        -- Its shape only: the hero's overlap with it is checked; nothing collides with it.
        PhysicsExtension = {},
    },
    MotionModel = {
        Motions = {
            { Name = "show", Animations = {
                { Path = "DATA:images/treat.anim", Name = "sweet", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/treat.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/treat.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "show",
    },
}

help_text_header = "$3031"
help_text_tip = "$3131"
function OnInit()
    this:EnableCollisions(false)
end

function Update()
    if this:GetVisibility() and World_CheckGoal(this) then
        local hash = this:GetBlueprintHash()
        World_BeginCollectItem(hash)
        World_EndCollectItem(hash)
        this:SetVisibility(false)
        Sound_CreateSound("vrik2/Vrk/General/eat", false, 0, this:GetPosition())
    end
end
