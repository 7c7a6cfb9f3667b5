-- Signs rising from the hero while it grows scared. Stopped when the emotion changes or fades.
include("DATA:scripts/emotion_effects.lua")
Effect = EmotionSignsEffect("DATA:effects/drop.anim", { 140, 190, 255, 255 })
