// What the Creator's actions ask of parts of the level that other work supplies: the holders
// and attachable objects, the hero's three emotions, the platform pictures, and the buttons of
// the creator screen. Each hook may be empty; an empty hook gives the neutral answer (nothing
// attached, no emotion heroes, no picture, no button).
#pragma once

#include "math/Vector2.h"

#include <functional>
#include <string>
#include <vector>

class GUIScreen;
class Object;

struct CreatorLinks
{
    // ---- Attachments (objects with a can-be-attached and a can-have-things-attached part) ----
    // The object can be attached to a holder.
    std::function<bool(Object&)> isAttachable;
    // The object can hold attached objects.
    std::function<bool(Object&)> isHolder;
    // The id of the holder the object reports; 0 when none.
    std::function<int(Object&)> attachedTo;
    // Attaches to the holder (null detaches); attaching snaps the object to the attach point.
    std::function<void(Object&, Object*)> attachTo;
    std::function<bool(Object&)> mustBeAttached;
    // The blueprint name of the holders the object attaches to.
    std::function<std::string(Object&)> attachmentType;
    // The holder has an attach point for the object.
    std::function<bool(Object& holder, Object& object)> accepts;
    // The holder is free or already holds the object.
    std::function<bool(Object& holder, Object& object)> freeFor;
    // The ids of the objects the holder holds, first to last.
    std::function<std::vector<int>(Object& holder)> attachedIds;
    std::function<void(Object& holder, int id)> addAttached;
    std::function<void(Object& holder, int id)> removeAttached;
    std::function<void(Object& holder, bool show)> showAttachHighlight;

    // ---- The hero ----
    // The object is one of the hero's emotion objects.
    std::function<bool(Object&)> isHero;
    // The current emotion (0..2) and the hero object of an emotion.
    std::function<int()> currentEmotion;
    std::function<Object*(int)> heroOf;
    std::function<void(int)> setEmotion;

    // ---- Platforms ----
    std::function<bool(Object&)> isEmotionPlatform;
    std::function<std::string(Object&)> platformImage;
    std::function<void(Object&, const std::string&)> setPlatformImage;

    // ---- The creator screen ----
    // A button of the creator screen lies under the point (screen units).
    std::function<bool(const Vector2&)> isOnButton;

    static CreatorLinks& Get();

    // Fills the attachment and platform hooks from the objects' extensions and the button hook
    // from `screen` (borrowed: whoever installs the hooks clears them before the screen goes;
    // null answers "no button"). The Creator installs them for its lifetime.
    void InstallExtensionHooks(GUIScreen* screen);
    // Empties every hook InstallExtensionHooks fills; the hero's hooks stay.
    void ClearExtensionHooks();

    // Neutral-answer wrappers the actions call.
    bool IsAttachable(Object& o) const { return isAttachable && isAttachable(o); }
    bool IsHolder(Object& o) const { return isHolder && isHolder(o); }
    int AttachedTo(Object& o) const { return attachedTo ? attachedTo(o) : 0; }
    void AttachTo(Object& o, Object* holder) const
    {
        if (attachTo)
            attachTo(o, holder);
    }
    bool MustBeAttached(Object& o) const { return mustBeAttached && mustBeAttached(o); }
    std::string AttachmentType(Object& o) const
    {
        return attachmentType ? attachmentType(o) : std::string();
    }
    bool Accepts(Object& h, Object& o) const { return accepts && accepts(h, o); }
    bool FreeFor(Object& h, Object& o) const { return freeFor && freeFor(h, o); }
    std::vector<int> AttachedIds(Object& h) const
    {
        return attachedIds ? attachedIds(h) : std::vector<int>();
    }
    void AddAttached(Object& h, int id) const
    {
        if (addAttached)
            addAttached(h, id);
    }
    void RemoveAttached(Object& h, int id) const
    {
        if (removeAttached)
            removeAttached(h, id);
    }
    void ShowAttachHighlight(Object& h, bool show) const
    {
        if (showAttachHighlight)
            showAttachHighlight(h, show);
    }
    bool IsHero(Object& o) const { return isHero && isHero(o); }
    int CurrentEmotion() const { return currentEmotion ? currentEmotion() : 0; }
    Object* HeroOf(int emotion) const { return heroOf ? heroOf(emotion) : nullptr; }
    bool IsOnButton(const Vector2& at) const { return isOnButton && isOnButton(at); }
};
