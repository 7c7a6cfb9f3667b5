-- Signs rising from the hero while it grows angry. Stopped when the emotion changes or fades.
include("DATA:scripts/emotion_effects.lua")
Effect = EmotionSignsEffect("DATA:effects/small_dust.anim", { 255, 70, 50, 255 })
