-- Unlockables: groups of toolbar items paid for, one after another in this order, with the
-- unlock credits that collectibles earn.
--   BonusLevelCost  collectibles (over the whole game) per bonus level
--   name            display name ("$<number>" from localize.dat)
--   cost            credits to pay (not negative; 0 or absent: owned from the start)
--   items           blueprint names of the toolbar items it opens
BonusLevelCost = 10

Unlockables = {
    { name = "$1460", cost = 3, items = { "balloon" } },
    { name = "$1461", cost = 5, items = { "fan" } },
    { name = "$1462", cost = 8, items = { "spring" } },
}
