-- A static platform: never moves, never animates, skips all updates. Its picture (drawn and
-- collided with) is the level's choice; a picture named with "_decor_" is a decoration that
-- collides with nothing, and one with a "_hitzone" companion is picked by that companion.
ObjectData = {
    DoesNotMove = true,
    DoesNotAnimate = true,
    Extensions = {
        PhysicsExtension = {},
        PlatformExtension = { base_image = "DATA:images/platforms/plain.png" },
    },
    MotionModel = {
        Motions = {
            { Name = "platform", Animations = {
                { Path = "DATA:images/platforms/plain.anim", Name = "platform", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "platform",
    },
}

help_text_header = "Platform"
help_text = "A fixed ledge to stand on."
