-- The see-through picture of an object being moved; the editor gives it the object's picture.
Effect = {
    FXType = "Static",
    PlaysWhilePaused = true,
    Data = {
        Particles = {
            animation = "DATA:effects/glow.anim",
            modulate = { 255, 255, 255, 128 },
            particle_placement = FXParticle.FOREGROUND,
            fade = "none",
        },
    },
}
