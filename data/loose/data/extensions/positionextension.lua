-- Default parameters of PositionExtension; a blueprint's own entry overrides them key by key.
PositionExtension = {
}
