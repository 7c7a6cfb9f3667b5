-- A star bobbing beside a new item's message.
Effect = {
    FXType = "Goal",
    PlaysWhilePaused = true,
    Data = {
        Particles = {
            animation = "DATA:effects/spark_fx.anim",
            angular_velocity = 1.5,
            fade = "none",
            particle_placement = FXParticle.GUIFOREGROUND,
        },
        Goal = { float = 8, step = 0.25, initial_scale = { 1.5, 1.5 }, modulate = { 255, 230, 90, 255 } },
    },
}
