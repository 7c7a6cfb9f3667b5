-- Default parameters of AltCollisionExtension; a blueprint's own entry overrides them key by key.
AltCollisionExtension = {
}
