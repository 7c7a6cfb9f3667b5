-- Default parameters of CanBeAttachedExtension; a blueprint's own entry overrides them key by key.
CanBeAttachedExtension = {
}
