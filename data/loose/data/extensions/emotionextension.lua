-- Default parameters of EmotionExtension; each hero blueprint names its "emotion": "happy",
-- "scared" or "angry".
EmotionExtension = {
}
