// Links from the physics, walking and collision code to the eater, emotion, platform and
// attachment extensions; an object without the extension gets the neutral answer.
#include "extensions/ExtensionLinks.h"

#include "extensions/CanBeAttachedExtension.h"
#include "extensions/EaterExtension.h"
#include "extensions/EmotionExtension.h"
#include "extensions/PlatformExtension.h"
#include "object/Object.h"

namespace ExtensionLinks
{
bool IsEating(const Object& owner, int which)
{
    const auto* eater = owner.GetExtension<EaterExtension>();
    return eater && eater->IsEating(which);
}

void PlayTripSound(Object& owner)
{
    if (auto* emotion = owner.GetExtension<EmotionExtension>())
        emotion->PlayTripSound();
}

bool IsDecorPlatform(const Object& object)
{
    const auto* platform = object.GetExtension<PlatformExtension>();
    return platform && platform->IsDecor();
}

bool HasCustomBaseImage(const Object& object)
{
    const auto* platform = object.GetExtension<PlatformExtension>();
    return platform && !platform->GetCustomBaseImage().empty();
}

unsigned GetAttachedTo(const Object& object)
{
    const auto* attachable = object.GetExtension<CanBeAttachedExtension>();
    uint32_t guid = 0;
    if (attachable)
        attachable->GetAttachedTo(guid);
    return guid;
}
} // namespace ExtensionLinks
