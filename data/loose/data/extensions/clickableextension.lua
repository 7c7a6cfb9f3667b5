-- Default parameters of ClickableExtension; a blueprint's own entry overrides them key by key.
-- Clicks and the hot key reach the object's "OnClick1" only with use_zone_one; the highlight
-- offset (both keys) places the highlight and pointer effects relative to the object.
ClickableExtension = {
    use_zone_one = false,
    use_zone_two = false,
    use_zone_three = false,
}
