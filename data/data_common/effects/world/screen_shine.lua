-- Rays turning behind a new item's picture. Stopped by the dialog.
Effect = {
    FXType = "GoalShine",
    PlaysWhilePaused = true,
    Data = {
        Particles = {
            animation = "DATA:effects/shine_ray.anim",
            particle_placement = FXParticle.GUIBACKGROUND,
            fade = "none",
        },
        GoalShine = {
            rays = 10, rotate = 0.01, modulate = { 255, 240, 160, 110 },
            initial_scale = { 1.1, 1.1 }, scale = 0.004, min_scale = 0.9, max_scale = 1.3,
        },
    },
}
