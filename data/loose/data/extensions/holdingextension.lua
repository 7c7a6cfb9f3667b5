-- Default parameters of HoldingExtension; a blueprint's own entry overrides them key by key.
HoldingExtension = {
}
