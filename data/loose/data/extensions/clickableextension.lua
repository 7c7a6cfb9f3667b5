-- Default parameters of ClickableExtension; a blueprint's own entry overrides them key by key.
ClickableExtension = {
}
