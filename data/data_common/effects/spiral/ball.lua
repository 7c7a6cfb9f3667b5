-- A ball spinning and shrinking into the mouth of the creature that eats it.
Effect = {
    FXType = "Spiral",
    Data = {
        life = 0.8,
        spawn_number = 1,
        angle_inc = 0.35,
        shrinking_coeff = 0.04,
        Particles = {
            animation = "DATA:effects/glow.anim",
            modulate = { 255, 150, 70, 255 },
            scale = { 1.4, 1.4 },
            life = 0.8,
            fade = "linear",
            particle_placement = FXParticle.MIDGROUND,
        },
    },
}
