// What the physics, walking and collision code ask of the eater, emotion, platform and
// attachment extensions, each with its neutral answer for an object without them.
#pragma once

class Object;

namespace ExtensionLinks
{
// EaterExtension::IsEating of the owner's eater; false without one.
bool IsEating(const Object& owner, int which);
// The walker's trip sound, which the owner's EmotionExtension plays; nothing without one.
void PlayTripSound(Object& owner);
// The platform extension's decor flag and whether it has a custom base image.
bool IsDecorPlatform(const Object& object);
bool HasCustomBaseImage(const Object& object);
// The GUID of the holder the object is attached to; 0 when it is not attached.
unsigned GetAttachedTo(const Object& object);
} // namespace ExtensionLinks
