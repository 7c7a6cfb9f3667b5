-- Default parameters of CanHaveThingsAttachedExtension; a blueprint's own entry overrides them
-- key by key. "shape" is "point", "arc" or "line"; radii in world units, angles in radians
-- (measured with y up, from 0 to pi over the holder); a "point" holder takes objects closer
-- than "attachment_distance".
CanHaveThingsAttachedExtension = {
    x_radius = 0.0,
    y_radius = 0.0,
    start_angle = 0.0,
    end_angle = 0.0,
    attachment_distance = 40.0,
}
