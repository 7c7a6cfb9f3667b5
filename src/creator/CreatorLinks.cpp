// The Creator's hooks served by the level's own extensions and the creator screen.
#include "creator/CreatorLinks.h"

#include "extensions/CanBeAttachedExtension.h"
#include "extensions/CanHaveThingsAttachedExtension.h"
#include "extensions/EmotionPlatformExtension.h"
#include "extensions/PlatformExtension.h"
#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "gui/Widget.h"
#include "object/Object.h"

#include <cstdint>

namespace
{
CanBeAttachedExtension* AttachableOf(Object& object)
{
    return object.GetExtension<CanBeAttachedExtension>();
}

CanHaveThingsAttachedExtension* HolderOf(Object& object)
{
    return object.GetExtension<CanHaveThingsAttachedExtension>();
}

// A holder takes one object: it is free, or the object is the one it holds.
bool IsFreeFor(const CanHaveThingsAttachedExtension& holder, const Object& object)
{
    return !holder.HasAttached() || holder.IsAttached(&object);
}
} // namespace

CreatorLinks& CreatorLinks::Get()
{
    static CreatorLinks links;
    return links;
}

void CreatorLinks::InstallExtensionHooks(GUIScreen* screen)
{
    isAttachable = [](Object& object) { return AttachableOf(object) != nullptr; };
    isHolder = [](Object& object) { return HolderOf(object) != nullptr; };
    attachedTo = [](Object& object)
    {
        const CanBeAttachedExtension* attachable = AttachableOf(object);
        uint32_t guid = 0;
        // A holder is reported only while the object says it is attached.
        if (!attachable || !attachable->GetAttachedTo(guid) || guid > INT32_MAX)
            return 0;
        return static_cast<int>(guid);
    };
    attachTo = [](Object& object, Object* holder)
    {
        CanBeAttachedExtension* attachable = AttachableOf(object);
        if (!attachable)
            return;
        CanHaveThingsAttachedExtension* shape = holder ? HolderOf(*holder) : nullptr;
        // An object without a holder's part holds nothing: the object stays as it is.
        if (holder && !shape)
            return;
        attachable->AttachTo(shape);
    };
    mustBeAttached = [](Object& object)
    {
        const CanBeAttachedExtension* attachable = AttachableOf(object);
        return attachable && attachable->MustBeAttached();
    };
    attachmentType = [](Object& object)
    {
        const CanBeAttachedExtension* attachable = AttachableOf(object);
        return attachable ? attachable->GetAttachableType() : std::string();
    };
    // A full holder does not accept another object: the drag passes it by instead of taking
    // it as the target of an attachment the holder would refuse.
    accepts = [](Object& holder, Object& object)
    {
        const CanHaveThingsAttachedExtension* shape = HolderOf(holder);
        return shape && IsFreeFor(*shape, object) && shape->GetNearestAttachPoint(object);
    };
    freeFor = [](Object& holder, Object& object)
    {
        const CanHaveThingsAttachedExtension* shape = HolderOf(holder);
        return shape && IsFreeFor(*shape, object);
    };
    attachedIds = [](Object& holder)
    {
        const CanHaveThingsAttachedExtension* shape = HolderOf(holder);
        return shape ? std::vector<int>(shape->GetAttachedIDs().begin(),
                                        shape->GetAttachedIDs().end())
                     : std::vector<int>();
    };
    addAttached = [](Object& holder, int id)
    {
        if (CanHaveThingsAttachedExtension* shape = HolderOf(holder))
            shape->AddAttached(id);
    };
    removeAttached = [](Object& holder, int id)
    {
        if (CanHaveThingsAttachedExtension* shape = HolderOf(holder))
            shape->RemoveAttached(id);
    };
    showAttachHighlight = [](Object& holder, bool show)
    {
        CanHaveThingsAttachedExtension* shape = HolderOf(holder);
        if (shape && show)
            shape->ShowAttachHighlight();
        else if (shape)
            shape->HideAttachHighlight();
    };

    isEmotionPlatform = [](Object& object)
    { return object.GetExtension<EmotionPlatformExtension>() != nullptr; };
    platformImage = [](Object& object)
    {
        const PlatformExtension* platform = object.GetExtension<PlatformExtension>();
        return platform ? platform->GetImageSystemPath() : std::string();
    };
    setPlatformImage = [](Object& object, const std::string& image)
    {
        // A refused picture is logged by the platform, which keeps its own.
        if (PlatformExtension* platform = object.GetExtension<PlatformExtension>())
            platform->SetBaseImage(image.c_str());
    };

    isOnButton = [screen](const Vector2& at)
    {
        const Widget* widget = screen ? screen->GetWidgetAt(at) : nullptr;
        return widget && widget->GetExt<ButtonExt>() != nullptr;
    };
}

void CreatorLinks::ClearExtensionHooks()
{
    isAttachable = nullptr;
    isHolder = nullptr;
    attachedTo = nullptr;
    attachTo = nullptr;
    mustBeAttached = nullptr;
    attachmentType = nullptr;
    accepts = nullptr;
    freeFor = nullptr;
    attachedIds = nullptr;
    addAttached = nullptr;
    removeAttached = nullptr;
    showAttachHighlight = nullptr;
    isEmotionPlatform = nullptr;
    platformImage = nullptr;
    setPlatformImage = nullptr;
    isOnButton = nullptr;
}
