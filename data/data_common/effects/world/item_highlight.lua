-- A soft glow under an item that can be picked up. It follows its item wherever the item is
-- dragged or turned; the editor tints it and lifts it over the interface while it moves.
Effect = {
    FXType = "Follow",
    PlaysWhilePaused = true,
    Data = {
        spawn_number = 1,
        Particles = {
            animation = "DATA:effects/glow.anim",
            modulate = { 255, 250, 170, 200 },
            scale = { 2.5, 2.5 },
            particle_placement = FXParticle.BACKGROUND,
            fade = "none",
        },
    },
}
