-- A short shake of the whole screen.
Effect = {
    FXType = "ScreenShake",
    PlaysWhilePaused = true,
    Data = {
        life = 0.5,
        ScreenShake = {
            { offset = { 6, -3 } }, { offset = { -5, 4 } }, { offset = { 4, 3 } },
            { offset = { -3, -3 } }, { offset = { 2, 1 } }, { offset = { -1, 1 } },
            { offset = { 0, 0 } },
        },
    },
}
