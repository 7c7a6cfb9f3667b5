-- Bounds of a screen: a hundred thousand widgets, or children nested far too deep, from a few
-- lines. `crowd` picks which.
miscellaneous = { screen_bounds = { 1024, 768 } }
widgets = {}
if crowd == "many" then
    for i = 1, 100000 do
        widgets[i] = { name = "W" .. i, position = { 1, 1 }, width = 1, height = 1 }
    end
elseif crowd == "deep" then
    local top = { name = "Top", position = { 0, 0 }, width = 1, height = 1 }
    local at = top
    for i = 1, 10000 do
        local child = { name = "D" .. i, position = { 0, 0 }, width = 1, height = 1 }
        at.parent_ext = { children = { child } }
        at = child
    end
    widgets[1] = top
elseif crowd == "slow" then
    while true do end
else
    for i = 1, 8 do
        widgets[i] = { name = "W" .. i, position = { 1, 1 }, width = 1, height = 1,
                       parent_ext = { children = { { name = "C" .. i, position = { 0, 0 }, width = 1, height = 1 } } } }
    end
end
