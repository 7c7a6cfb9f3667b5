// The kinds of level object the Simulator's lists, drawing, collisions and picking tell apart.
// Internal to the Simulator's sources.
#pragma once

#include "extensions/LevelEditorExtension.h"
#include "extensions/PlatformExtension.h"
#include "extensions/PositionExtension.h"
#include "object/ExtensionType.h"
#include "object/Object.h"
#include "util/HashString.h"

namespace simkind
{
inline bool Has(const Object* object, int type)
{
    return object && object->GetExtension(type) != nullptr;
}

// One of the three hero objects (the emotion manager's).
inline bool IsHero(const Object* object)
{
    return Has(object, ET_Emotion);
}

// A platform: scenery built from one picture.
inline bool IsPlatform(const Object* object)
{
    return Has(object, ET_Platform);
}

// A platform that does not follow the hero's emotion: part of the terrain for a whole run.
inline bool IsStaticPlatform(const Object* object)
{
    return IsPlatform(object) && !Has(object, ET_EmotionPlatform);
}

// A platform whose picture makes it a decoration: it collides with nothing and is drawn last.
inline bool IsDecor(const Object* object)
{
    const auto* platform = object ? object->GetExtension<PlatformExtension>() : nullptr;
    return platform && platform->IsDecor();
}

// A plain "platform" object (the level's own platforms, kept first in the level list).
inline bool IsPlainPlatform(const Object* object)
{
    static const uint32_t platformHash = HashString("platform");
    return object && HashString(object->GetName().c_str()) == platformHash;
}

// Locked in the editor. For drawing and picking an object without the editing extension
// counts as locked too (LockedForDrawing); a lock only counts when the extension says so.
inline bool IsLocked(const Object* object)
{
    const auto* editor = object ? object->GetExtension<LevelEditorExtension>() : nullptr;
    return editor && editor->IsLocked();
}

inline bool IsLockedForDrawing(const Object* object)
{
    const auto* editor = object ? object->GetExtension<LevelEditorExtension>() : nullptr;
    return !editor || editor->IsLocked();
}

// A static platform the player may still edit: it is not part of the platforms layer's image
// while editing, so its change asks for a redraw.
inline bool IsUnlockedStaticPlatform(const Object* object)
{
    const auto* editor = object ? object->GetExtension<LevelEditorExtension>() : nullptr;
    return IsStaticPlatform(object) && editor && !editor->IsLocked();
}

// Its position extension puts it in the foreground (and not in the background).
inline bool IsInForeground(const Object* object)
{
    const auto* position = object ? object->GetExtension<PositionExtension>() : nullptr;
    return position && position->IsForeground() && !position->IsBackground();
}

inline bool IsInBackground(const Object* object)
{
    const auto* position = object ? object->GetExtension<PositionExtension>() : nullptr;
    return position && position->IsBackground();
}
} // namespace simkind
