-- A screen whose shared script is missing.
include("DATA:gui/missing_parts.lua")
miscellaneous = { screen_bounds = { 1024, 768 } }
widgets = { { name = "NeverMade", width = 10, height = 10 } }
