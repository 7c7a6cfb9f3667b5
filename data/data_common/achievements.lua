-- The game's achievements: "name" is what the game reports, "steam_id" the store's name.
count = 10
achievements = {
    { name = "InhalePigBarf", steam_id = "ACH_INHALE_PIG_BARF" },
    { name = "MoveTreatWithCart", steam_id = "ACH_MOVE_TREAT_WITH_CART" },
    { name = "UnlockFirstItem", steam_id = "ACH_UNLOCK_FIRST_ITEM" },
    { name = "UnlockBonusLevel", steam_id = "ACH_UNLOCK_BONUS_LEVEL" },
    { name = "CompleteLevelInEveryWorld", steam_id = "ACH_COMPLETE_LEVEL_IN_EVERY_WORLD" },
    { name = "CompleteAllLevelsInWorld", steam_id = "ACH_COMPLETE_ALL_LEVELS_IN_WORLD" },
    { name = "CompleteAllLevels", steam_id = "ACH_COMPLETE_ALL_LEVELS" },
    { name = "Get50Treats", steam_id = "ACH_GET_50_TREATS" },
    { name = "Get100Treats", steam_id = "ACH_GET_100_TREATS" },
    { name = "GetAllTreats", steam_id = "ACH_GET_ALL_TREATS" },
}
