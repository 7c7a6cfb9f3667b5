-- A yakky spinning and shrinking into the mouth of what sucks it in.
Effect = {
    FXType = "Spiral",
    Data = {
        life = 0.8,
        spawn_number = 1,
        angle_inc = 0.35,
        shrinking_coeff = 0.04,
        Particles = {
            animation = "DATA:effects/glow.anim",
            modulate = { 120, 170, 60, 255 },
            scale = { 0.8, 0.8 },
            life = 0.8,
            fade = "linear",
            particle_placement = FXParticle.MIDGROUND,
        },
    },
}
