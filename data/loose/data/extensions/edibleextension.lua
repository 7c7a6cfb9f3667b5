-- Default parameters of EdibleExtension; a blueprint's own entry overrides them key by key.
EdibleExtension = {
}
