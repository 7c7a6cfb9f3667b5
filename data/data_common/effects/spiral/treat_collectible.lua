-- The treat collectible spinning and shrinking into the mouth of what sucks it in.
include("DATA:scripts/spiral_effect.lua")
Effect = SpiralEffect({ 255, 200, 0, 255 }, 0.8)
