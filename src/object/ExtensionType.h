// Extension type ids (the indices of an object's extension slots) and their class names, both
// made from the one list of extension kinds below.
#pragma once

#include <iterator>
#include <string_view>

// Every object has this many extension slots; slot i holds the extension whose type id is i.
constexpr int ExtensionSlotCount = 30;

// The one list of extension kinds, in the order the registry registers them:
// X(kind, type id, idle).
// - `kind` gives the enum value `ET_<kind>` and the class `<kind>Extension`, whose name is the
//   registry key, the blueprints' key under "Extensions" and the default file's name
//   ("DATA:Extensions\<kind>Extension.lua"); extensions/ExtensionSetup.cpp builds the
//   class's prototype from the same list, so a kind without its class does not compile.
// - `type id` is the extension's slot. Blueprints and saved levels name extensions by these
//   names and scripts see the ids (GetType), so neither changes once shipped.
// - `idle` is true when the class's Update never does anything (DoesNotNeedUpdate).
// Adding a kind is one line here (and its class, included in ExtensionSetup.cpp).
#define VRIK_EXTENSION_KINDS(X)                                                                    \
    X(LevelEditor, 1, true)                                                                        \
    X(Eater, 3, false)                                                                             \
    X(Edible, 4, false)                                                                            \
    X(Physics, 0, true)                                                                            \
    X(Emotion, 5, false)                                                                           \
    X(Walking, 9, false)                                                                           \
    X(Flippable, 10, true)                                                                         \
    X(Clickable, 12, false)                                                                        \
    X(CanHaveThingsAttached, 15, true)                                                             \
    X(CanBeAttached, 14, true)                                                                     \
    X(InternalForce, 16, false)                                                                    \
    X(AltCollision, 17, true)                                                                      \
    X(Rolling, 18, false)                                                                          \
    X(Holding, 19, false)                                                                          \
    X(Flying, 20, false)                                                                           \
    X(Position, 21, true)                                                                          \
    X(Platform, 24, true)                                                                          \
    X(EmotionPlatform, 6, true)                                                                    \
    X(Collectible, 26, true)

enum ExtensionType : int
{
#define VRIK_EXTENSION_ENUM(kind, type, idle) ET_##kind = type,
    VRIK_EXTENSION_KINDS(VRIK_EXTENSION_ENUM)
#undef VRIK_EXTENSION_ENUM
};

// One extension class as the registry knows it: its class name (also the registry key and the
// default file's name), its type id, and whether it can skip its per-step Update.
struct ExtensionClassInfo
{
    const char* name;
    int type;
    bool doesNotNeedUpdate;
};

// The extension classes in registration order, one per kind of the list.
inline constexpr ExtensionClassInfo ExtensionClasses[] = {
#define VRIK_EXTENSION_CLASS(kind, type, idle) {#kind "Extension", ET_##kind, idle},
    VRIK_EXTENSION_KINDS(VRIK_EXTENSION_CLASS)
#undef VRIK_EXTENSION_CLASS
};
inline constexpr int ExtensionClassCount = static_cast<int>(std::size(ExtensionClasses));

namespace extensionkinds
{
// Every type id names a slot, and no two kinds share a type id or a name.
constexpr bool AreWellFormed()
{
    for (int i = 0; i < ExtensionClassCount; ++i)
    {
        const ExtensionClassInfo& a = ExtensionClasses[i];
        if (a.type < 0 || a.type >= ExtensionSlotCount)
            return false;
        for (int j = i + 1; j < ExtensionClassCount; ++j)
            if (a.type == ExtensionClasses[j].type ||
                std::string_view(a.name) == ExtensionClasses[j].name)
                return false;
    }
    return true;
}
} // namespace extensionkinds
static_assert(extensionkinds::AreWellFormed(),
              "each extension kind needs a slot of its own below ExtensionSlotCount and a name "
              "of its own");

// The class info for a name or a type id; null when there is none.
const ExtensionClassInfo* FindExtensionClass(std::string_view name);
const ExtensionClassInfo* FindExtensionClass(int type);
