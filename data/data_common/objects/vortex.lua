-- A vortex: a swirl that draws in, from up to 200 units round, the berries that list it among
-- their eaters and holds them at its foot (the object's position, just above the bottom of its
-- picture); set on the ground by the hero's path, it lays them where the hero walks and eats.
-- It acts on nothing else.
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
                { Path = "DATA:images/vortex.anim", Name = "swirl", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/vortex_icon.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/vortex.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "show",
    },
}

help_text_header = "$3036"
help_text_tip = "$3136"
-- Its swirling sound: one shared loop for every vortex of the level, from the run's first
-- update until the run stops.
swirling = false

function OnInit()
    swirling = false
    this:EnableCollisions(false)
end

function OnReset()
    swirling = false
end

-- Radius 200 (squared 40000); the pull grows with the distance, the strong damping calms the
-- berries at the foot and the lift (gravity's own strength) holds them there.
function Update()
    if not swirling then
        swirling = true
        Sound_PlaySharedPatch("vrik2/Items/Vortex/loop")
    end
    World_CreateVortex(this, fixed_float(40000), fixed_float(30), fixed_float(40), fixed_float(500))
end
