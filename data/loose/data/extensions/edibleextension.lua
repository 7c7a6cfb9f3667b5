-- Default parameters of EdibleExtension; a blueprint's own entry overrides them key by key.
-- "Eaters" lists the blueprints that may eat the object (a blueprint's list adds to this one);
-- "emotion_name" (happy, scared or angry) and "emotion_value" are what eating it adds to a
-- hero; "eaten_sound" plays when it is eaten without changing the hero.
EdibleExtension = {
    Eaters = {},
}
