-- A padlock that pops up over an item that cannot be picked up.
Effect = {
    FXType = "BobExplosion",
    PlaysWhilePaused = true,
    Data = {
        life = 1.0,
        Particles = {
            animation = "DATA:effects/lock_small.anim",
            life = 1.0,
            fade = "linearinout", fade_attack_k = 0.1, fade_sustain_k = 0.6,
            particle_placement = FXParticle.FOREGROUND,
        },
        BobExplosion = {
            offset = { 0, -20 }, start_offset = { 0.6, 0.6 },
            scale_x_delta = 0.008, min_scale_x = 0, scale_y_delta = 0.008, min_scale_y = 0,
        },
    },
}
