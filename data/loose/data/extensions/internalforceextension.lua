-- Default parameters of InternalForceExtension; a blueprint's own entry overrides them key by key.
InternalForceExtension = {
}
