-- The hero: rises and walks on by itself after every landing, climbs slopes up to 45 degrees and turns back
-- from steeper ones, jumps at cliffs, lands, can be knocked over by moving things, and curls up
-- (a round collision shape) while it falls. Its motions are drawn by the animation tool
-- ("vrik_animtool hero"); the frames' origin is the body's centre, above the frame's centre.
ObjectData = {
    DoesNotMove = false,
    DoesNotAnimate = false,
    Extensions = {
        LevelEditorExtension = { main_character = true },
        WalkingExtension = {
            speed = 2.0,
            walking_offset = 28.0,
            -- A pixel ramp steps one unit per column over short stretches: 44 degrees reads up
            -- to 45 there, 46 degrees from 45 up. Half a degree above keeps them apart.
            max_degrees = 45.5,
            doesJump = true,
            autoWalks = true,
            isHit = true,
            hit_speed_threshold = 4.0,
            jump_force_x = 2250.0,
            jump_force_y = -5400.0,
            trip_force_x = 900.0,
            trip_force_y = -900.0,
            min_fall_time = 0.3,
            alt_falling_collision_anim = "curl",
        },
        AltCollisionExtension = {},
        FlippableExtension = {},
        PositionExtension = {},
        PhysicsExtension = { mass = 8.0, restitution = 0.0 },
    },
    MotionModel = {
        Motions = {
            { Name = "standing", Animations = {
                { Path = "DATA:animations/hero/standing.anim", Name = "breathe", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "walking", Animations = {
                { Path = "DATA:animations/hero/walking.anim", Name = "stride", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "rise", Animations = {
                { Path = "DATA:animations/hero/rise.anim", Name = "rise", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "jump_begin", Animations = {
                { Path = "DATA:animations/hero/jump_begin.anim", Name = "crouch", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "jump_end", Animations = {
                { Path = "DATA:animations/hero/jump_end.anim", Name = "leap", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "switch", Animations = {
                { Path = "DATA:animations/hero/switch.anim", Name = "turn", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "knock", Animations = {
                { Path = "DATA:animations/hero/knock.anim", Name = "tumble", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "alt_collision", Animations = {
                { Path = "DATA:animations/hero/curl.anim", Name = "curl", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "standing",
    },
}

help_text_header = "$3013"
help_text_tip = "$3113"
function OnInit()
end
