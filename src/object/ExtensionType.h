// Extension type ids (the indices of an object's extension slots) and their class names.
#pragma once

#include <string_view>

// Every object has this many extension slots; slot i holds the extension whose type id is i.
constexpr int ExtensionSlotCount = 30;

enum ExtensionType : int
{
    ET_Physics = 0,
    ET_LevelEditor = 1,
    ET_Eater = 3,
    ET_Edible = 4,
    ET_Emotion = 5,
    ET_EmotionPlatform = 6,
    ET_Walking = 9,
    ET_Flippable = 10,
    ET_Clickable = 12,
    ET_CanBeAttached = 14,
    ET_CanHaveThingsAttached = 15,
    ET_InternalForce = 16,
    ET_AltCollision = 17,
    ET_Rolling = 18,
    ET_Holding = 19,
    ET_Flying = 20,
    ET_Position = 21,
    ET_Platform = 24,
    ET_Collectible = 26,
};

// One extension class as the registry knows it: its class name (also the registry key and the
// default file's name), its type id, and whether it can skip its per-step Update.
struct ExtensionClassInfo
{
    const char* name;
    int type;
    bool doesNotNeedUpdate;
};

// The nineteen extension classes in registration order.
constexpr int ExtensionClassCount = 19;
extern const ExtensionClassInfo ExtensionClasses[ExtensionClassCount];

// The class info for a name or a type id; null when there is none.
const ExtensionClassInfo* FindExtensionClass(std::string_view name);
const ExtensionClassInfo* FindExtensionClass(int type);
