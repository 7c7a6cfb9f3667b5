-- Default parameters of PositionExtension; a blueprint's own entry overrides them key by key.
-- Objects share the foreground layer unless they say otherwise; only objects on a common
-- layer collide.
PositionExtension = {
    foreground = true,
    background = false,
}
