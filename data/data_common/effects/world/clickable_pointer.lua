-- An arrow bobbing above a clickable object; hot keys give it their key picture.
Effect = {
    FXType = "Goal",
    PlaysWhilePaused = true,
    Data = {
        Particles = {
            animation = "DATA:effects/clickable_pointer.anim",
            particle_placement = FXParticle.FOREGROUND,
            fade = "none",
        },
        Goal = { float = 10, step = 0.4, offset = { 0, -36 } },
    },
}
