-- Signs rising from the hero while it grows scared. Stopped when the emotion changes or fades.
Effect = {
    FXType = "Spark",
    Data = {
        spawn_number = 1,
        spawn_rate = 0.2,
        jitter = 14,
        offset = { 0, -10 },
        Particles = {
            animation = "DATA:effects/drop.anim",
            modulate = { 140, 190, 255, 255 },
            velocity = { 0, -25 },
            scale = { 0.7, 0.7 },
            life = 0.8,
            fade = "linearinout", fade_attack_k = 0.2, fade_sustain_k = 0.5,
            particle_placement = FXParticle.FOREGROUND,
        },
    },
}
