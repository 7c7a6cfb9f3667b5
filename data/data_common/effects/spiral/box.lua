-- A box spinning and shrinking into the mouth of the creature that eats it.
include("DATA:scripts/spiral_effect.lua")
Effect = SpiralEffect({ 190, 140, 90, 255 }, 1.4)
