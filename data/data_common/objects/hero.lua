-- The hero: walks, climbs, jumps, trips and curls up as every hero does (scripts/hero_base.lua).
-- Its motions are drawn by the animation tool ("vrik_animtool hero"); the frames' origin is the
-- body's centre, above the frame's centre.
include("DATA:scripts/hero_base.lua")
ObjectData = HeroObjectData("hero")

help_text_header = "$3013"
help_text_tip = "$3113"
function OnInit()
end
