-- An object the level editor can place: shown in a widget it is a GUI object.
ObjectData = {
    DoesNotMove = true,
    Extensions = { LevelEditorExtension = {} },
}
