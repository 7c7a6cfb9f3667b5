-- Level script of the first level: its tutorial logic runs on the Creator's events.
function OnInit()
    helpShown = false
end

-- The hint button was pressed: the level remembers that the player asked for help.
function OnGiveHelpButton()
    helpShown = true
end
