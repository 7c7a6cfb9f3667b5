-- Sparks thrown up from an unlocked item and falling back.
Effect = {
    FXType = "Fountain",
    PlaysWhilePaused = true,
    Data = {
        life = 1.5,
        Particles = {
            animation = "DATA:effects/spark_fx.anim",
            life = 1.3,
            fade = "linear",
            particle_placement = FXParticle.GUIFOREGROUND,
        },
        Explosion = {
            count = 16, range = 6,
            min_speed = 60, max_speed = 150,
            initial_impulse = { 0, -140 }, gravity = { 0, 320 }, friction = 15,
            min_scale = 0.5, max_scale = 0.9, scale_speed = 0.995,
            min_angular_velocity = -5, max_angular_velocity = 5,
            modulate_begin = { 255, 240, 150, 255 }, modulate_delta = { 0, 1, 2, 0 },
        },
    },
}
