-- A burst around the hero as it turns scared.
Effect = {
    FXType = "Explosion",
    Data = {
        life = 1.0,
        Particles = {
            animation = "DATA:effects/drop.anim",
            life = 0.9,
            fade = "linear",
            particle_placement = FXParticle.FOREGROUND,
        },
        Explosion = {
            count = 14, range = 18, speed = 3, acceleration = 0.3, min_speed = 0.4,
            scale = 0.9, scale_speed = 0.99,
            min_angular_velocity = -3, max_angular_velocity = 3,
            modulate_begin = { 140, 190, 255, 255 }, modulate_delta = { 0, 0, 0, 0 },
        },
    },
}
