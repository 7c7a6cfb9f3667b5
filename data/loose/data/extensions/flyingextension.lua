-- Default parameters of FlyingExtension; a blueprint's own entry overrides them key by key.
-- speed: world units per update along the flight direction.
FlyingExtension = {
    speed = 2.0,
    flip_when_collide = false,
}
