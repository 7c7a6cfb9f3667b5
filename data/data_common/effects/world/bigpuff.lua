-- A big puff of dust where a new item's picture appears or vanishes.
Effect = {
    FXType = "Explosion",
    PlaysWhilePaused = true,
    Data = {
        life = 1.4,
        Particles = {
            animation = "DATA:effects/small_dust.anim",
            life = 1.2,
            fade = "quadratic",
            particle_placement = FXParticle.GUIFOREGROUND,
        },
        Explosion = {
            count = 22, range = 24, speed = 4, acceleration = 0.35, min_speed = 0.3,
            scale = 1.8, scale_speed = 1.01,
            min_angular_velocity = -3, max_angular_velocity = 3,
            modulate_begin = { 255, 255, 255, 255 }, modulate_delta = { 1, 1, 1, 0 },
        },
    },
}
