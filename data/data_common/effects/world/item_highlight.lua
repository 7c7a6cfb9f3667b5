-- A soft glow under an item that can be picked up.
Effect = {
    FXType = "Static",
    PlaysWhilePaused = true,
    Data = {
        Particles = {
            animation = "DATA:effects/glow.anim",
            modulate = { 255, 250, 170, 200 },
            scale = { 2.5, 2.5 },
            particle_placement = FXParticle.BACKGROUND,
            fade = "none",
        },
    },
}
