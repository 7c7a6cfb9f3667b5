-- Default parameters of PlatformExtension; a blueprint's own entry overrides them key by key.
-- "base_image" is the picture a new platform shows (a DATA: or LEVELS: path) until the level
-- sets its own; "customimage" names the level's own picture.
PlatformExtension = {
}
