-- The level terrain: the one static collision shape of the level, never updated.
ObjectData = {
    DoesNotMove = true,
    DoesNotAnimate = true,
    DoesNotUpdateCollisionZone = true,
    Extensions = {
        LevelEditorExtension = {},
        PositionExtension = {},
    },
}
