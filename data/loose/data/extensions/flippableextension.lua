-- Default parameters of FlippableExtension; a blueprint's own entry overrides them key by key.
FlippableExtension = {
}
