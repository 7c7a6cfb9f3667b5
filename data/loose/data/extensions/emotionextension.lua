-- Default parameters of EmotionExtension; a blueprint's own entry overrides them key by key.
EmotionExtension = {
}
