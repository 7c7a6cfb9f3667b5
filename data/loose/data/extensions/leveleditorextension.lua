-- Default parameters of LevelEditorExtension.
LevelEditorExtension = {
}
