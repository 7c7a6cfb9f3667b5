-- The treat happy spinning and shrinking into the mouth of what sucks it in.
include("DATA:scripts/spiral_effect.lua")
Effect = SpiralEffect({ 250, 210, 80, 255 }, 0.8)
