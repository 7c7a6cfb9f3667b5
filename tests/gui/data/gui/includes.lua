-- A screen built from a shared script, included twice.
include("DATA:gui/shared_parts.lua")
include("DATA:gui/shared_parts.lua")
miscellaneous = { screen_bounds = { 1024, 768 } }
widgets = { SharedPart("FromTheSharedScript") }
