-- A burst around the hero as it turns angry.
include("DATA:scripts/emotion_effects.lua")
Effect = EmotionBurstEffect("DATA:effects/small_dust.anim", { 255, 70, 50, 255 })
