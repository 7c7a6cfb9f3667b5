-- The hero when happy: one of the three hero objects (happy, scared, angry) of a level. Only the
-- hero of the current emotion is in play; eating treats builds up emotions, and one that passes
-- the threshold hands over to the hero of that emotion. It walks like the plain hero and eats
-- food in a zone ahead of its feet: its jaw reaches the ground on frames 2 and 3 of "eat", and
-- food it touched then is swallowed. Its colour is its own (pictures drawn by
-- tools/gfxassets/make_level_object_assets.sh).
ObjectData = {
    DoesNotMove = false,
    DoesNotAnimate = false,
    Extensions = {
        LevelEditorExtension = { main_character = true },
        WalkingExtension = {
            speed = 2.0,
            walking_offset = 28.0,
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
        EmotionExtension = { emotion = "happy" },
        EaterExtension = {
            length_forward = 14.0,
            length_sideways = 20.0,
            radius = 8.0,
            windup_frames = 0,
            frames_to_eat = 2,
            excess_frames = 6,
        },
    },
    MotionModel = {
        Motions = {
            { Name = "standing", Animations = {
                { Path = "DATA:animations/vrik_happy/standing.anim", Name = "breathe", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "walking", Animations = {
                { Path = "DATA:animations/vrik_happy/walking.anim", Name = "stride", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "rise", Animations = {
                { Path = "DATA:animations/vrik_happy/rise.anim", Name = "rise", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "jump_begin", Animations = {
                { Path = "DATA:animations/vrik_happy/jump_begin.anim", Name = "crouch", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "jump_end", Animations = {
                { Path = "DATA:animations/vrik_happy/jump_end.anim", Name = "leap", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "switch", Animations = {
                { Path = "DATA:animations/vrik_happy/switch.anim", Name = "turn", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "knock", Animations = {
                { Path = "DATA:animations/vrik_happy/knock.anim", Name = "tumble", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "eat", Animations = {
                { Path = "DATA:animations/vrik_happy/eat.anim", Name = "bite", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "alt_collision", Animations = {
                { Path = "DATA:animations/vrik_happy/curl.anim", Name = "curl", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "standing",
    },
}

help_text_header = "$3038"
help_text_tip = "$3138"
function OnInit()
end
