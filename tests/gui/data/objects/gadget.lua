-- The object of the object-extension tests: a three-frame idle, ten-frame hover motions and a
-- three-frame click.
ObjectData = {
    DoesNotMove = true,
    MotionModel = {
        Motions = {
            { Name = "idle", Animations = { { Path = "DATA:animations/frames.anim", Name = "a", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "enter", Animations = { { Path = "DATA:animations/ten.anim", Name = "e", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "exit", Animations = { { Path = "DATA:animations/ten.anim", Name = "x", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "click", Animations = { { Path = "DATA:animations/frames.anim", Name = "c", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "idle",
    },
}
