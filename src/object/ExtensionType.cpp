// The table of extension classes, in the order they are registered.
#include "object/ExtensionType.h"

const ExtensionClassInfo ExtensionClasses[ExtensionClassCount] = {
    {"LevelEditorExtension", ET_LevelEditor, true},
    {"EaterExtension", ET_Eater, false},
    {"EdibleExtension", ET_Edible, false},
    {"PhysicsExtension", ET_Physics, true},
    {"EmotionExtension", ET_Emotion, false},
    {"WalkingExtension", ET_Walking, false},
    {"FlippableExtension", ET_Flippable, true},
    {"ClickableExtension", ET_Clickable, false},
    {"CanHaveThingsAttachedExtension", ET_CanHaveThingsAttached, true},
    {"CanBeAttachedExtension", ET_CanBeAttached, true},
    {"InternalForceExtension", ET_InternalForce, false},
    {"AltCollisionExtension", ET_AltCollision, true},
    {"RollingExtension", ET_Rolling, false},
    {"HoldingExtension", ET_Holding, false},
    {"FlyingExtension", ET_Flying, false},
    {"PositionExtension", ET_Position, true},
    {"PlatformExtension", ET_Platform, true},
    {"EmotionPlatformExtension", ET_EmotionPlatform, true},
    {"CollectibleExtension", ET_Collectible, true},
};

const ExtensionClassInfo* FindExtensionClass(std::string_view name)
{
    for (const ExtensionClassInfo& info : ExtensionClasses)
        if (name == info.name)
            return &info;
    return nullptr;
}

const ExtensionClassInfo* FindExtensionClass(int type)
{
    for (const ExtensionClassInfo& info : ExtensionClasses)
        if (info.type == type)
            return &info;
    return nullptr;
}
