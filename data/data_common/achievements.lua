-- The game's achievements: "name" is what the game reports, "steam_id" the store's name,
-- "title" and "description" the player's texts ("$<number>" from localize.dat).
-- How each is reached:
--   InhalePigBarf              a whale inhales a yakky and blows it out again
--   MoveTreatWithCart          a cart carries a treat
--   UnlockFirstItem            an unlockable is paid for in full with credits
--   UnlockBonusLevel           a win opens a bonus level (treats over the whole game)
--   CompleteLevelInEveryWorld  every story hub has at least one level won
--   CompleteAllLevelsInWorld   every level of one story hub is won
--   CompleteAllLevels          every story level is won
--   Get50Treats, Get100Treats  treats collected over the whole game
--   GetAllTreats               all three treats of every story level
--   OneUnusedItem              a story level won with an item left in the toolbar
--   TwoUnusedItems             a story level won with two items left in the toolbar
--   CompleteSharedLevel        a workshop level won
--   ShareLevel                 an own level published to the workshop
count = 14
achievements = {
    { name = "InhalePigBarf", steam_id = "ACH_INHALE_PIG_BARF", title = "$2150", description = "$2151" },
    { name = "MoveTreatWithCart", steam_id = "ACH_MOVE_TREAT_WITH_CART", title = "$2152", description = "$2153" },
    { name = "UnlockFirstItem", steam_id = "ACH_UNLOCK_FIRST_ITEM", title = "$2154", description = "$2155" },
    { name = "UnlockBonusLevel", steam_id = "ACH_UNLOCK_BONUS_LEVEL", title = "$2156", description = "$2157" },
    { name = "CompleteLevelInEveryWorld", steam_id = "ACH_COMPLETE_LEVEL_IN_EVERY_WORLD", title = "$2158", description = "$2159" },
    { name = "CompleteAllLevelsInWorld", steam_id = "ACH_COMPLETE_ALL_LEVELS_IN_WORLD", title = "$2160", description = "$2161" },
    { name = "CompleteAllLevels", steam_id = "ACH_COMPLETE_ALL_LEVELS", title = "$2162", description = "$2163" },
    { name = "Get50Treats", steam_id = "ACH_GET_50_TREATS", title = "$2164", description = "$2165" },
    { name = "Get100Treats", steam_id = "ACH_GET_100_TREATS", title = "$2166", description = "$2167" },
    { name = "GetAllTreats", steam_id = "ACH_GET_ALL_TREATS", title = "$2168", description = "$2169" },
    { name = "OneUnusedItem", steam_id = "ACH_ONE_UNUSED_ITEM", title = "$2170", description = "$2171" },
    { name = "TwoUnusedItems", steam_id = "ACH_TWO_UNUSED_ITEMS", title = "$2172", description = "$2173" },
    { name = "CompleteSharedLevel", steam_id = "ACH_COMPLETE_SHARED_LEVEL", title = "$2174", description = "$2175" },
    { name = "ShareLevel", steam_id = "ACH_SHARE_LEVEL", title = "$2176", description = "$2177" },
}
