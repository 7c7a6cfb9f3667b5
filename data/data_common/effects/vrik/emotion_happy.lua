-- Signs rising from the hero while it grows happy. Stopped when the emotion changes or fades.
include("DATA:scripts/emotion_effects.lua")
Effect = EmotionSignsEffect("DATA:effects/spark_fx.anim", { 255, 230, 90, 255 })
