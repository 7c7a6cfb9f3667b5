-- Default parameters of PhysicsExtension; a blueprint's own entry overrides them key by key.
PhysicsExtension = {
    mass = 10.0,
    restitution = 0.0,
    static_friction = 0.5,
    kinetic_friction = 0.3,
    collision_tolerance = 0,
    sleep_enabled = true,
}
