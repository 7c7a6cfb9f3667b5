-- Default parameters of InternalForceExtension; a blueprint's own entry overrides them key by key.
-- counteractGravityPercent: the fraction of gravity cancelled (1.0 floats, 0 does nothing).
InternalForceExtension = {
    counteractGravityPercent = 0.0,
}
