-- The glow under a clickable object; the creator tints it green under the cursor.
Effect = {
    FXType = "Static",
    PlaysWhilePaused = true,
    Data = {
        Particles = {
            animation = "DATA:effects/moveable_item.anim",
            modulate = { 255, 255, 255, 220 },
            scale = { 1.2, 1.2 },
            particle_placement = FXParticle.BACKGROUND,
            fade = "none",
        },
    },
}
