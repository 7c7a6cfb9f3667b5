-- Default parameters of WalkingExtension; a blueprint's own entry overrides them key by key.
-- Distances are world units, speeds world units per update, forces units per second squared.
WalkingExtension = {
    speed = 2.0,
    max_degrees = 45.0,
    edge_snap = 1.0,
    min_fall_time = 0.5,
    jumping_delay = 2,
    turn_around_threshold = 200,
    hit_speed_threshold = 3.0,
}
