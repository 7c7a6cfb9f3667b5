-- A ball spinning and shrinking into the mouth of the creature that eats it.
include("DATA:scripts/spiral_effect.lua")
Effect = SpiralEffect({ 255, 150, 70, 255 }, 1.4)
