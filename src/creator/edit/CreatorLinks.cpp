// The Creator's answers from the level's own extensions, the emotion manager and the screen.
#include "creator/edit/CreatorLinks.h"

#include "extensions/CanBeAttachedExtension.h"
#include "extensions/CanHaveThingsAttachedExtension.h"
#include "extensions/EmotionExtension.h"
#include "extensions/EmotionManager.h"
#include "extensions/EmotionPlatformExtension.h"
#include "extensions/PlatformExtension.h"
#include "extensions/SimulationView.h"
#include "gui/AnimExt.h"
#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "gui/ParentExt.h"
#include "gui/Widget.h"
#include "object/Object.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace
{
// The buttons along the top start in this part of the screen's height.
constexpr float kTopBand = 0.2f;
// The ring of buttons round a selection: no part of the top bar.
constexpr const char* kRing = "RadialMenu";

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

CreatorLinks::CreatorLinks(const GUIScreen* screen, bool heroes)
    : m_screen(screen), m_heroes(heroes)
{
}

bool CreatorLinks::IsAttachable(Object& object) const
{
    return AttachableOf(object) != nullptr;
}

bool CreatorLinks::IsHolder(Object& object) const
{
    return HolderOf(object) != nullptr;
}

int CreatorLinks::AttachedTo(Object& object) const
{
    const CanBeAttachedExtension* attachable = AttachableOf(object);
    uint32_t guid = 0;
    // A holder is reported only while the object says it is attached.
    if (!attachable || !attachable->GetAttachedTo(guid) || guid > INT32_MAX)
        return 0;
    return static_cast<int>(guid);
}

void CreatorLinks::AttachTo(Object& object, Object* holder)
{
    CanBeAttachedExtension* attachable = AttachableOf(object);
    if (!attachable)
        return;
    CanHaveThingsAttachedExtension* shape = holder ? HolderOf(*holder) : nullptr;
    // An object without a holder's part holds nothing: the object stays as it is.
    if (holder && !shape)
        return;
    attachable->AttachTo(shape);
}

bool CreatorLinks::MustBeAttached(Object& object) const
{
    const CanBeAttachedExtension* attachable = AttachableOf(object);
    return attachable && attachable->MustBeAttached();
}

std::string CreatorLinks::AttachmentType(Object& object) const
{
    const CanBeAttachedExtension* attachable = AttachableOf(object);
    return attachable ? attachable->GetAttachableType() : std::string();
}

bool CreatorLinks::Accepts(Object& holder, Object& object) const
{
    // A full holder does not accept another object: the drag passes it by instead of taking
    // it as the target of an attachment the holder would refuse.
    const CanHaveThingsAttachedExtension* shape = HolderOf(holder);
    return shape && IsFreeFor(*shape, object) && shape->GetNearestAttachPoint(object);
}

bool CreatorLinks::FreeFor(Object& holder, Object& object) const
{
    const CanHaveThingsAttachedExtension* shape = HolderOf(holder);
    return shape && IsFreeFor(*shape, object);
}

std::vector<int> CreatorLinks::AttachedIds(Object& holder) const
{
    const CanHaveThingsAttachedExtension* shape = HolderOf(holder);
    return shape ? std::vector<int>(shape->GetAttachedIDs().begin(), shape->GetAttachedIDs().end())
                 : std::vector<int>();
}

void CreatorLinks::AddAttached(Object& holder, int id)
{
    if (CanHaveThingsAttachedExtension* shape = HolderOf(holder))
        shape->AddAttached(id);
}

void CreatorLinks::RemoveAttached(Object& holder, int id)
{
    if (CanHaveThingsAttachedExtension* shape = HolderOf(holder))
        shape->RemoveAttached(id);
}

void CreatorLinks::ShowAttachHighlight(Object& holder, bool show)
{
    CanHaveThingsAttachedExtension* shape = HolderOf(holder);
    if (shape && show)
        shape->ShowAttachHighlight();
    else if (shape)
        shape->HideAttachHighlight();
}

EmotionManager* CreatorLinks::Emotions() const
{
    return m_heroes ? SimulationQuery::Emotions() : nullptr;
}

bool CreatorLinks::IsHero(Object& object) const
{
    const EmotionManager* emotions = Emotions();
    return (emotions && emotions->IsHero(&object)) ||
           object.GetExtension<EmotionExtension>() != nullptr;
}

int CreatorLinks::CurrentEmotion() const
{
    const EmotionManager* emotions = Emotions();
    return emotions ? emotions->GetCurrentEmotion() : static_cast<int>(EMOTION_Happy);
}

Object* CreatorLinks::HeroOf(int emotion) const
{
    const EmotionManager* emotions = Emotions();
    return emotions ? emotions->GetObject(emotion) : nullptr;
}

void CreatorLinks::SetEmotion(int emotion)
{
    if (EmotionManager* emotions = Emotions())
        emotions->SetEmotion(emotion);
}

bool CreatorLinks::IsEmotionPlatform(Object& object) const
{
    return object.GetExtension<EmotionPlatformExtension>() != nullptr;
}

std::string CreatorLinks::PlatformImage(Object& object) const
{
    const PlatformExtension* platform = object.GetExtension<PlatformExtension>();
    return platform ? platform->GetImageSystemPath() : std::string();
}

void CreatorLinks::SetPlatformImage(Object& object, const std::string& image)
{
    if (PlatformExtension* platform = object.GetExtension<PlatformExtension>())
        platform->SetBaseImage(image.c_str());
}

bool CreatorLinks::IsOnButton(const Vector2& at) const
{
    const Widget* widget = m_screen ? m_screen->GetWidgetAt(at) : nullptr;
    return widget && widget->GetExt<ButtonExt>() != nullptr;
}

std::vector<CreatorLinks::Box> CreatorLinks::ButtonsAlongTop() const
{
    std::vector<Box> boxes;
    if (!m_screen)
        return boxes;
    const float band = m_screen->GetScreenBounds().y * kTopBand;
    const std::function<void(const Widget&)> walk = [&](const Widget& widget)
    {
        if (widget.IsHidden() || widget.GetName() == kRing)
            return;
        const Vector2 at = widget.GetScreenPosition();
        if (const ButtonExt* button = widget.GetExt<ButtonExt>();
            button && at.y + widget.GetHitTopLeft().y < band)
        {
            // The box a hovered button takes (it grows from its rest size to full size).
            const AnimExt* anim = widget.GetExt<AnimExt>();
            const float now = anim ? anim->GetScale().x : 0.0f;
            const float grow =
                now > 0.0f ? std::max(1.0f, button->GetAdditionalScale() / now) : 1.0f;
            boxes.push_back(
                {at + widget.GetHitTopLeft() * grow, at + widget.GetHitBottomRight() * grow});
        }
        if (const ParentExt* parent = widget.GetExt<ParentExt>())
            for (const auto& child : parent->GetChildren())
                walk(*child);
    };
    for (const auto& root : m_screen->GetRoots())
        walk(*root);
    return boxes;
}
