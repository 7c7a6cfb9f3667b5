-- A wooden box: a plain physics body that falls, tumbles and comes to rest.
ObjectData = {
    DoesNotMove = false,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = { rotate_divisions = 0 },
        PositionExtension = {},
        PhysicsExtension = { mass = 10.0, restitution = 0.1 },
    },
}

help_text_header = "Box"
help_text = "A wooden box. It falls and can be pushed."
