-- A wooden box: a plain physics body that falls, tumbles and comes to rest.
ObjectData = {
    DoesNotMove = false,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = { rotate_divisions = 0 },
        PositionExtension = {},
        PhysicsExtension = { mass = 10.0, restitution = 0.1 },
    },
    -- Its looks where it is offered (the toolbar, dialogs). They are not motions of the box in
    -- the level: there it keeps no picture and no shape of one.
    Looks = {
        toolbar = "DATA:images/box.anim",
        outline = "DATA:images/outlines/box.anim",
    },
}

help_text_header = "Box"
help_text = "A wooden box. It falls and can be pushed."
