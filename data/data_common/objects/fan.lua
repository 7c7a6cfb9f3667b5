-- A fan: lying on the ground it blows straight up, in a column as wide as itself and 240 units
-- high, strongly near the fan and fading with height. What walks or falls into the column is
-- lifted; a hero that walks over it rises and drifts on the way it was going.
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

help_text_header = "Fan"
help_text = "Blows straight up and lifts what comes over it."

function OnInit()
    this:EnableCollisions(false)
end

-- The column: 20 either side of the fan and 240 above it (with a margin of 10); the push, up,
-- is strongest at the fan and weaker with height; speeds in it stay under 400.
function Update()
    World_CreateWind(this:GetPosition(), fixed_float(0), fixed_float(-20), fixed_float(20),
        fixed_float(-240), fixed_float(0), fixed_float(100),
        Vector2(fixed_float(0), fixed_float(-900)), fixed_float(240), fixed_float(400))
end
