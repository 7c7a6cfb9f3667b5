-- The editor's red cross over an object that cannot stay where it is. Stopped by the editor.
Effect = {
    FXType = "Static",
    PlaysWhilePaused = true,
    Data = {
        Particles = {
            animation = "DATA:effects/x.anim",
            particle_placement = FXParticle.FOREGROUND,
            fade = "none",
        },
    },
}
