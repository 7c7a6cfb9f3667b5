-- Default parameters of EmotionPlatformExtension; a blueprint's own entry overrides them key by
-- key. "emotions" names the picture of each emotion (happy, scared, angry) under
-- DATA:Animations/Platforms/ (a blueprint's list is added after this one); "current_emotion"
-- is the platform's emotion (0 happy, 1 scared, 2 angry) until the level sets it.
EmotionPlatformExtension = {
    current_emotion = 0,
}
