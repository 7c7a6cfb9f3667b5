-- A yakky spinning and shrinking into the mouth of what sucks it in.
include("DATA:scripts/spiral_effect.lua")
Effect = SpiralEffect({ 120, 170, 60, 255 }, 0.8)
