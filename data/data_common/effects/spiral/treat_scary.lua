-- The treat scary spinning and shrinking into the mouth of what sucks it in.
include("DATA:scripts/spiral_effect.lua")
Effect = SpiralEffect({ 160, 120, 230, 255 }, 0.8)
