-- Unlockables: groups of toolbar items paid for, one after another in this order, with the
-- unlock credits that treats earn (one per treat collected for the first time).
--   BonusLevelCost  treats (over the whole game) per bonus level
--   name            display name ("$<number>" from localize.dat)
--   cost            credits to pay (not negative; 0 or absent: owned from the start)
--   items           blueprint names of the toolbar items it opens
-- The story levels need only terrain pieces, ledges, treats, holders, gates, carts, bombs,
-- fans and reflectors, which no unlockable lists, so every story level can be solved before
-- anything is bought (a bonus level may need a bought item, such as the balloon; a story level
-- may hold one placed in the level itself, as a nest). The 44 story levels hold 132 treats:
-- enough for every bonus level and every unlockable. The flyers come with the nest that lets
-- one out while the level runs, the only flyer a reflector turns.
BonusLevelCost = 10

Unlockables = {
    { name = "$1810", cost = 3, items = { "balloon" } },
    { name = "$1811", cost = 5, items = { "roller" } },
    { name = "$1812", cost = 8, items = { "flyer", "nest" } },
    { name = "$1813", cost = 10, items = { "shifter" } },
    { name = "$1814", cost = 12, items = { "walker" } },
}
