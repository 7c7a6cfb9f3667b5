-- An item shrinking away on its way back to the toolbar; the creator gives it the item's picture.
Effect = {
    FXType = "BobExplosion",
    PlaysWhilePaused = true,
    Data = {
        life = 0.6,
        Particles = {
            animation = "DATA:effects/glow.anim",
            life = 0.6,
            fade = "linear",
            particle_placement = FXParticle.FOREGROUND,
        },
        BobExplosion = {
            start_offset = { 1, 1 },
            scale_x_delta = -0.05, min_scale_x = 0.05,
            scale_y_delta = -0.05, min_scale_y = 0.05,
        },
    },
}
