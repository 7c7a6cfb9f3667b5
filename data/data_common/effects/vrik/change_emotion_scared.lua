-- A burst around the hero as it turns scared.
include("DATA:scripts/emotion_effects.lua")
Effect = EmotionBurstEffect("DATA:effects/drop.anim", { 140, 190, 255, 255 })
