// Links to extension classes built elsewhere. Their registry slots may hold stand-ins that know
// nothing of eating, pictures or attachments, so each query answers by what the slot alone can
// tell: presence where presence decides, else the neutral answer.
#include "extensions/ExtensionLinks.h"

#include "object/ExtensionType.h"
#include "object/Object.h"
#include "platform/SoundInterpreter.h"

namespace ExtensionLinks
{
bool IsEating(const Object& owner, int which)
{
    (void)owner, (void)which;
    return false;
}

void PlayTripSound(Object& owner)
{
    if (!owner.GetExtension(ET_Emotion))
        return;
    SoundInterpreter* sound = SoundInterpreter::GetInstance();
    if (!sound)
        return;
    const Vector2 at = owner.GetPosition().ToFloats();
    sound->PlayPatch("Vrik2/Vrk/General/Vrik Trip Off Platform", 0, 0.0f, &at);
}

bool IsDecorPlatform(const Object& object)
{
    (void)object;
    return false;
}

bool HasCustomBaseImage(const Object& object)
{
    (void)object;
    return false;
}

unsigned GetAttachedTo(const Object& object)
{
    (void)object;
    return 0;
}
} // namespace ExtensionLinks
