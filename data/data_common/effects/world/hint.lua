-- A ring of sparkles that draws the eye to an item.
Effect = {
    FXType = "Explosion",
    PlaysWhilePaused = true,
    Data = {
        life = 1.0,
        Particles = {
            animation = "DATA:effects/spark_fx.anim",
            life = 0.9,
            fade = "linear",
            particle_placement = FXParticle.GUIFOREGROUND,
        },
        Explosion = {
            count = 10, range = 12, speed = 3, acceleration = 0.3, min_speed = 0.3,
            scale = 0.8, scale_speed = 0.98,
            min_angular_velocity = 2, max_angular_velocity = 5,
            modulate_begin = { 255, 255, 200, 255 }, modulate_delta = { 0, 2, 4, 0 },
        },
    },
}
