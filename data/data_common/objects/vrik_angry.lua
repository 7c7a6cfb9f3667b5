-- The hero when angry: one of the three hero objects (happy, scared, angry) of a level. Only the
-- hero of the current emotion is in play; eating treats builds up emotions, and one that passes
-- the threshold hands over to the hero of that emotion. It walks and eats as every emotion hero
-- does (scripts/hero_base.lua). Its colour is its own (pictures drawn by
-- tools/gfxassets/make_level_object_assets.sh).
include("DATA:scripts/hero_base.lua")
ObjectData = EmotionHeroObjectData("angry")

help_text_header = "$3037"
help_text_tip = "$3137"
function OnInit()
end
