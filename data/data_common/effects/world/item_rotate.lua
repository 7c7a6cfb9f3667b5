-- A turning arrow at the pivot of an item being rotated. Stopped by the creator.
Effect = {
    FXType = "Static",
    PlaysWhilePaused = true,
    Data = {
        Particles = {
            animation = "DATA:effects/rotate_item.anim",
            angular_velocity = -3,
            modulate = { 255, 255, 255, 200 },
            particle_placement = FXParticle.FOREGROUND,
            fade = "none",
        },
    },
}
