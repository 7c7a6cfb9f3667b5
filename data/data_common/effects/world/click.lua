-- A ring that widens and fades where the player clicked a clickable object.
Effect = {
    FXType = "Spark",
    PlaysWhilePaused = true,
    Data = {
        life = 0.5,
        spawn_number = 1,
        scale_change = 2.5,
        Particles = {
            animation = "DATA:effects/click.anim",
            scale = { 0.4, 0.4 },
            life = 0.45,
            fade = "linear",
            particle_placement = FXParticle.GUIFOREGROUND,
        },
    },
}
