-- Default parameters of EmotionPlatformExtension; a blueprint's own entry overrides them key by key.
EmotionPlatformExtension = {
}
