-- The puzzle map: the hubs in the order the player meets them, each with its levels.
--   name         the hub's name; "Bonus" holds the bonus levels (opened by treats),
--                "LevelEditor" the player's own levels and "Workshop" downloaded levels
--   title        display title ("$<number>" from localize.dat)
--   unlock_hubs  hubs opened when the hub's last level is won
--   puzzles      the levels in order: "name" is the level file under LEVELS:Game without
--                ".vrk"; "filename" names the file when it differs; "title" is the level's
--                display title ("$<number>" from localize.dat, the same text as the level's Name)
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
            { name = "forest_01", title = "$2800" },
            { name = "forest_02", title = "$2801" },
            { name = "forest_03", title = "$2802" },
            { name = "forest_04", title = "$2803" },
            { name = "forest_05", title = "$2804" },
            { name = "forest_06", title = "$2805" },
            { name = "forest_07", title = "$2806" },
        },
    },
    {
        name = "Desert",
        title = "$1801",
        unlock_hubs = { "Cave" },
        puzzles = {
            { name = "desert_01", title = "$2807" },
            { name = "desert_02", title = "$2808" },
            { name = "desert_03", title = "$2809" },
            { name = "desert_04", title = "$2810" },
            { name = "desert_05", title = "$2811" },
            { name = "desert_06", title = "$2812" },
            { name = "desert_07", title = "$2813" },
            { name = "desert_08", title = "$2814" },
            { name = "desert_09", title = "$2815" },
            { name = "desert_14", title = "$2848" },
            { name = "desert_10", title = "$2816" },
            { name = "desert_11", title = "$2817" },
            { name = "desert_12", title = "$2818" },
            { name = "desert_13", title = "$2819" },
        },
    },
    {
        name = "Cave",
        title = "$1802",
        unlock_hubs = { "Peaks" },
        puzzles = {
            { name = "cave_01", title = "$2820" },
            { name = "cave_02", title = "$2821" },
            { name = "cave_03", title = "$2822" },
            { name = "cave_04", title = "$2823" },
            { name = "cave_05", title = "$2824" },
            { name = "cave_06", title = "$2825" },
            { name = "cave_07", title = "$2826" },
            { name = "cave_08", title = "$2827" },
            { name = "cave_09", title = "$2828" },
            { name = "cave_10", title = "$2829" },
            { name = "cave_11", title = "$2830" },
            { name = "cave_12", title = "$2847" },
        },
    },
    {
        name = "Peaks",
        title = "$2400",
        puzzles = {
            { name = "peaks_01", title = "$2831" },
            { name = "peaks_02", title = "$2832" },
            { name = "peaks_03", title = "$2833" },
            { name = "peaks_04", title = "$2834" },
            { name = "peaks_05", title = "$2835" },
            { name = "peaks_06", title = "$2836" },
            { name = "peaks_07", title = "$2837" },
            { name = "peaks_08", title = "$2838" },
            { name = "peaks_09", title = "$2839" },
            { name = "peaks_10", title = "$2840" },
            { name = "peaks_11", title = "$2841" },
        },
    },
    {
        name = "Bonus",
        title = "$1803",
        puzzles = {
            { name = "bonus_01", title = "$2842" },
            { name = "bonus_02", title = "$2843" },
            { name = "bonus_03", title = "$2844" },
            { name = "bonus_04", title = "$2845" },
            { name = "bonus_05", title = "$2846" },
        },
    },
    { name = "LevelEditor", title = "$1804", puzzles = {} },
    { name = "Workshop", title = "$1805", puzzles = {} },
}
