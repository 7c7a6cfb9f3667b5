-- A static platform: never moves, never animates, skips all updates.
ObjectData = {
    DoesNotMove = true,
    DoesNotAnimate = true,
    Extensions = {
        PhysicsExtension = {},
        PlatformExtension = {},
    },
}

help_text_header = "Platform"
help_text = "A fixed ledge to stand on."
