-- The hero's emotion effects, one look per emotion: its picture and tint. Each emotion's effect
-- file (effects/vrik/emotion_<e>.lua, change_emotion_<e>.lua) includes this file and sets its
-- Effect from one of these.

-- Signs rising from the hero while it grows into the emotion.
function EmotionSignsEffect(animation, colour)
    return {
        FXType = "Spark",
        Data = {
            spawn_number = 1,
            spawn_rate = 0.2,
            jitter = 14,
            offset = { 0, -10 },
            Particles = {
                animation = animation,
                modulate = colour,
                velocity = { 0, -25 },
                scale = { 0.7, 0.7 },
                life = 0.8,
                fade = "linearinout", fade_attack_k = 0.2, fade_sustain_k = 0.5,
                particle_placement = FXParticle.FOREGROUND,
            },
        },
    }
end

-- A burst around the hero as it turns to the emotion.
function EmotionBurstEffect(animation, colour)
    return {
        FXType = "Explosion",
        Data = {
            life = 1.0,
            Particles = {
                animation = animation,
                life = 0.9,
                fade = "linear",
                particle_placement = FXParticle.FOREGROUND,
            },
            Explosion = {
                count = 14, range = 18, speed = 3, acceleration = 0.3, min_speed = 0.4,
                scale = 0.9, scale_speed = 0.99,
                min_angular_velocity = -3, max_angular_velocity = 3,
                modulate_begin = colour, modulate_delta = { 0, 0, 0, 0 },
            },
        },
    }
end
