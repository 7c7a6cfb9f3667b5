-- A roller: a walker that lands rolling, follows the ground as a ball between two probes and
-- launches itself off when the ground gets too steep.
ObjectData = {
    DoesNotMove = false,
    DoesNotAnimate = false,
    Extensions = {
        LevelEditorExtension = {},
        WalkingExtension = {
            speed = 2.0,
            walking_offset = 16.0,
            max_degrees = 50.0,
            min_fall_time = 0.2,
        },
        RollingExtension = {
            front_rolling_offset = 6.0,
            back_rolling_offset = -6.0,
            rolling_speed_decay = -0.98,
            max_launch_frames = 10,
            max_launch_hold_frames = 3,
        },
        PositionExtension = {},
        PhysicsExtension = { mass = 5.0, restitution = 0.2 },
    },
    MotionModel = {
        Motions = {
            { Name = "standing", Animations = {
                { Path = "DATA:images/roller.anim", Name = "ball", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "walking", Animations = {
                { Path = "DATA:images/roller.anim", Name = "ball", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/roller.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/roller.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "standing",
    },
}

help_text_header = "$3021"
help_text_tip = "$3121"
function OnInit()
end
