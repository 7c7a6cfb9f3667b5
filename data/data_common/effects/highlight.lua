-- A pulsing glow around a creature that holds something.
Effect = {
    FXType = "Static",
    Data = {
        Particles = {
            animation = "DATA:effects/glow.anim",
            modulate = { 255, 255, 255, 180 },
            scale = { 2, 2 },
            fade = "pulse", pulse_period = 1.2,
            particle_placement = FXParticle.BACKGROUND,
        },
    },
}
