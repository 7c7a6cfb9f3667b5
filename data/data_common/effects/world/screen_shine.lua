-- Rays turning behind a new item's picture. Stopped by the dialog.
Effect = {
    FXType = "GoalShine",
    PlaysWhilePaused = true,
    Data = {
        Particles = {
            animation = "DATA:effects/shine_ray.anim",
            modulate = { 255, 240, 160, 160 },
            particle_placement = FXParticle.GUIBACKGROUND,
            fade = "none",
        },
        GoalShine = {
            rays = 12, rotate = 0.01,
            initial_scale = { 2, 2 }, scale = 0.004, min_scale = 1.8, max_scale = 2.3,
        },
    },
}
