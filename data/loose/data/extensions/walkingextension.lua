-- Default parameters of WalkingExtension; a blueprint's own entry overrides them key by key.
WalkingExtension = {
}
