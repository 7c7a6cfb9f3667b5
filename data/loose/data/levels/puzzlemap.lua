-- The puzzle map: the hubs in the order the player meets them, each with its levels.
--   name         the hub's name; "Bonus" holds the bonus levels (opened by treats),
--                "LevelEditor" the player's own levels and "Workshop" downloaded levels
--   title        display title ("$<number>" from localize.dat)
--   unlock_hubs  hubs opened when the hub's last level is won
--   puzzles      the levels in order: "name" is the level file under LEVELS:Game without
--                ".vrk"; "filename" names the file when it differs
-- Each story level teaches one thing, then the hubs combine them: the forest bridges gaps, climbs
-- slopes, turns the hero round, and brings the emotion ledge and the post with its part; the
-- desert adds steps and steep faces, two pieces at once, the emotion treats, the rolling cart, the
-- fan that blows the hero up a cliff and then across a wide gap, the cart that brings a golden
-- treat to the goal, the crate that hops out of the way when clicked, the trapdoor that carries
-- the hero and the whale that blows a yakky out of the hero's way; the cave combines them and adds
-- the gate opened with the left shift key, the rail with its slider, a change of mood and the bomb
-- that blows a hole through a wall, the vortex that pulls berries out of a pit, the ball the hero
-- pushes and the reflector that turns a nest's flyer into a ball on a shelf; the peaks combine
-- ledges, moods, gates, holders, carts and bombs, and add the anti-gravity switch, alone and after
-- the fan.
PuzzlePieces = {
    {
        name = "Forest",
        title = "$1800",
        unlock_hubs = { "Desert" },
        puzzles = {
            { name = "forest_01" },
            { name = "forest_02" },
            { name = "forest_03" },
            { name = "forest_04" },
            { name = "forest_05" },
            { name = "forest_06" },
            { name = "forest_07" },
        },
    },
    {
        name = "Desert",
        title = "$1801",
        unlock_hubs = { "Cave" },
        puzzles = {
            { name = "desert_01" },
            { name = "desert_02" },
            { name = "desert_03" },
            { name = "desert_04" },
            { name = "desert_05" },
            { name = "desert_06" },
            { name = "desert_07" },
            { name = "desert_08" },
            { name = "desert_09" },
            { name = "desert_14" },
            { name = "desert_10" },
            { name = "desert_11" },
            { name = "desert_12" },
            { name = "desert_13" },
        },
    },
    {
        name = "Cave",
        title = "$1802",
        unlock_hubs = { "Peaks" },
        puzzles = {
            { name = "cave_01" },
            { name = "cave_02" },
            { name = "cave_03" },
            { name = "cave_04" },
            { name = "cave_05" },
            { name = "cave_06" },
            { name = "cave_07" },
            { name = "cave_08" },
            { name = "cave_09" },
            { name = "cave_10" },
            { name = "cave_11" },
            { name = "cave_12" },
        },
    },
    {
        name = "Peaks",
        title = "$2400",
        puzzles = {
            { name = "peaks_01" },
            { name = "peaks_02" },
            { name = "peaks_03" },
            { name = "peaks_04" },
            { name = "peaks_05" },
            { name = "peaks_06" },
            { name = "peaks_07" },
            { name = "peaks_08" },
            { name = "peaks_09" },
            { name = "peaks_10" },
            { name = "peaks_11" },
        },
    },
    {
        name = "Bonus",
        title = "$1803",
        puzzles = {
            { name = "bonus_01" },
            { name = "bonus_02" },
            { name = "bonus_03" },
            { name = "bonus_04" },
            { name = "bonus_05" },
        },
    },
    { name = "LevelEditor", title = "$1804", puzzles = {} },
    { name = "Workshop", title = "$1805", puzzles = {} },
}
