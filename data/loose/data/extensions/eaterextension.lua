-- Default parameters of EaterExtension; a blueprint's own entry overrides them key by key.
EaterExtension = {
}
