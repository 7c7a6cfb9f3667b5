-- Sounds that never follow the game speed: whole groups (every event directly in the group)
-- and single events, matched in any case.
donotpitchshift = {
    { group = "vrik2/Music" },
    { group = "vrik2/GUI" },
    { sound = "vrik2/Items/Goal/Level Complete" },
    { sound = "GUI MouseOver" },
    { sound = "GUI Click 1" },
    { sound = "Error" },
}
