-- Crumbs knocked off a platform's edge, thrown up and falling.
Effect = {
    FXType = "Fountain",
    Data = {
        life = 1.0,
        Particles = {
            animation = "DATA:effects/small_dust.anim",
            life = 0.9,
            fade = "linear",
            particle_placement = FXParticle.MIDGROUND,
        },
        Explosion = {
            count = 6, range = 4,
            min_speed = 30, max_speed = 80,
            initial_impulse = { 0, -60 }, gravity = { 0, 420 }, friction = 20,
            min_scale = 0.3, max_scale = 0.6, scale_speed = 0.995,
            min_angular_velocity = -4, max_angular_velocity = 4,
            modulate_begin = { 170, 140, 100, 255 }, modulate_delta = { 0, 0, 0, 0 },
        },
    },
}
