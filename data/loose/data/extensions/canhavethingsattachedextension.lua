-- Default parameters of CanHaveThingsAttachedExtension; a blueprint's own entry overrides them key by key.
CanHaveThingsAttachedExtension = {
}
