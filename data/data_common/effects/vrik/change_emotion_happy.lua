-- A burst around the hero as it turns happy.
include("DATA:scripts/emotion_effects.lua")
Effect = EmotionBurstEffect("DATA:effects/spark_fx.anim", { 255, 230, 90, 255 })
