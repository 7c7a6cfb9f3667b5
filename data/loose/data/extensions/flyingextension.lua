-- Default parameters of FlyingExtension; a blueprint's own entry overrides them key by key.
FlyingExtension = {
}
