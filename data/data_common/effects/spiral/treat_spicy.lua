-- The treat spicy spinning and shrinking into the mouth of what sucks it in.
include("DATA:scripts/spiral_effect.lua")
Effect = SpiralEffect({ 230, 60, 40, 255 }, 0.8)
