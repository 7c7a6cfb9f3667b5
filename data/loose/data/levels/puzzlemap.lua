-- The puzzle map: the hubs in the order the player meets them, each with its levels.
--   name         the hub's name; "Bonus" holds the bonus levels (opened by collectibles),
--                "LevelEditor" the player's own levels and "Workshop" downloaded levels
--   title        display title ("$<number>" from localize.dat)
--   unlock_hubs  hubs opened when the hub's last level is won
--   puzzles      the levels in order: "name" is the level file under LEVELS:Game without
--                ".vrk"; "filename" names the file when it differs
PuzzlePieces = {
    {
        name = "Forest",
        title = "$1450",
        unlock_hubs = { "Desert" },
        puzzles = {
            { name = "forest_01" },
            { name = "forest_02" },
            { name = "forest_03" },
            { name = "forest_04" },
        },
    },
    {
        name = "Desert",
        title = "$1451",
        unlock_hubs = { "Cave" },
        puzzles = {
            { name = "desert_01" },
            { name = "desert_02" },
            { name = "desert_03" },
            { name = "desert_04" },
        },
    },
    {
        name = "Cave",
        title = "$1452",
        puzzles = {
            { name = "cave_01" },
            { name = "cave_02" },
            { name = "cave_03" },
            { name = "cave_04" },
        },
    },
    {
        name = "Bonus",
        title = "$1453",
        puzzles = {
            { name = "bonus_01" },
            { name = "bonus_02" },
            { name = "bonus_03" },
        },
    },
    { name = "LevelEditor", title = "$1454", puzzles = {} },
    { name = "Workshop", title = "$1455", puzzles = {} },
}
