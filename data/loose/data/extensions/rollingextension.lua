-- Default parameters of RollingExtension; a blueprint's own entry overrides them key by key.
-- rolling_speed_decay is given negated: -0.98 keeps 98% of the speed along the ground.
RollingExtension = {
    front_rolling_offset = 0.0,
    back_rolling_offset = 0.0,
    rolling_speed_decay = -0.98,
    max_launch_frames = 8,
    max_launch_hold_frames = 2,
}
