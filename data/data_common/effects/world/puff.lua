-- A small puff of dust where a collectible's icon fills in.
Effect = {
    FXType = "Explosion",
    PlaysWhilePaused = true,
    Data = {
        life = 1.0,
        Particles = {
            animation = "DATA:effects/small_dust.anim",
            life = 0.8,
            fade = "linear",
            particle_placement = FXParticle.GUIFOREGROUND,
        },
        Explosion = {
            count = 10, range = 6, speed = 2.5, acceleration = 0.25, min_speed = 0.2,
            scale = 0.9, scale_speed = 1.01,
            min_angular_velocity = -2, max_angular_velocity = 2,
            modulate_begin = { 255, 255, 255, 255 }, modulate_delta = { 1, 1, 1, 0 },
        },
    },
}
