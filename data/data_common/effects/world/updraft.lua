-- Wisps of air rising from a fan through its column: a few blue specks that climb about 240
-- units, fading as they go. The fan sends a burst every few updates while the level plays.
Effect = {
    FXType = "Fountain",
    Data = {
        life = 1.3,
        Particles = {
            animation = "DATA:effects/small_dust.anim",
            life = 1.2,
            fade = "linear",
            particle_placement = FXParticle.MIDGROUND,
        },
        Explosion = {
            count = 4, range = 16,
            min_speed = 0, max_speed = 6,
            initial_impulse = { 0, -150 }, gravity = { 0, -90 }, friction = 0,
            min_scale = 0.8, max_scale = 1.2, scale_speed = 0.998,
            min_angular_velocity = -2, max_angular_velocity = 2,
            modulate_begin = { 90, 150, 235, 255 }, modulate_delta = { 0, 0, 0, 0 },
        },
    },
}
