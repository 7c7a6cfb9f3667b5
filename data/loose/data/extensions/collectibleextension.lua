-- Default parameters of CollectibleExtension; a blueprint's own entry overrides them key by key.
CollectibleExtension = {
}
