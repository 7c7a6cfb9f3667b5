-- A fan: lying on the ground it blows straight up, in a column as wide as itself and 240 units
-- high, strongly near the fan and fading to nothing at the column's top. What walks or falls into
-- the column is lifted; a hero that walks over it rises about 250 units, drifting on the way it
-- was going, and comes down again in view.
ObjectData = {
    DoesNotMove = true,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = {},
        PositionExtension = {},
        -- Its shape only: nothing collides with it.
        PhysicsExtension = {},
    },
    MotionModel = {
        Motions = {
            { Name = "show", Animations = {
                { Path = "DATA:images/fan.anim", Name = "fan", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/fan.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/fan.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "show",
    },
}

help_text_header = "$3010"
help_text_tip = "$3110"
function OnInit()
    puff = 0
    humming = false
    this:EnableCollisions(false)
end

-- Every sixth update it sends up a burst of wisps ("world/updraft") that shows the column.
puff = 0
humming = false

function OnReset()
    puff = 0
    humming = false
end

-- The column: 20 either side of the fan and 240 above it (with a margin of 10). The push, up,
-- fades from the fan to nothing 250 above it, and speeds in the column are held to 10 a step: a
-- push that stayed full up the whole column, with no useful speed cap, flung the hero some 800
-- units up, far off the top of the screen.
function Update()
    -- Its hum, from the run's first update: one shared loop for every fan of the level, which
    -- the run's stop ends.
    if not humming then
        humming = true
        Sound_PlaySharedPatch("vrik2/Items/Fan/loop")
    end
    puff = puff + 1
    if puff >= 6 then
        puff = 0
        FX_SpawnEffect("world/updraft", this:GetPosition())
    end
    World_CreateWind(this:GetPosition(), fixed_float(0), fixed_float(-20), fixed_float(20),
        fixed_float(-240), fixed_float(0), fixed_float(100),
        Vector2(fixed_float(0), fixed_float(-1500)), fixed_float(240), fixed_float(10))
end
