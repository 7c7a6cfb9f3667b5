// Alternative collision images taken from the motion "alt_collision".
#include "extensions/AltCollisionExtension.h"

#include "animation/MotionModel.h"
#include "object/Object.h"
#include "util/Log.h"

namespace
{
// Keeps only the name of an alternative animation and resolves it through the owner's motion model
// at each query, so no pointer is held between calls. SetAltCollision checks the name once;
// GetCollisionImage looks it up again and picks the frame that matches the shown animation. An
// empty name means no alternative is active.
constexpr const char* AltCollisionMotion = "alt_collision";
}

std::unique_ptr<ObjectExtensionBase> AltCollisionExtension::Clone(Object* newOwner) const
{
    auto copy = std::make_unique<AltCollisionExtension>(*this);
    // The copy constructor brings both names along. m_start must go too, or a later Reset would
    // give the clone the source's alternative.
    copy->m_start.clear();
    copy->m_current.clear();
    copy->SetOwner(newOwner);
    return copy;
}

void AltCollisionExtension::SetAltCollision(const char* name)
{
    Object* owner = GetOwner();
    const Anim::MotionModel* model = owner ? owner->GetMotionModel() : nullptr;
    const Anim::Motion* motion = model ? model->GetMotion(AltCollisionMotion) : nullptr;
    if (!motion)
    {
        Warning("Object %s has no alt_collision motion!", owner ? owner->GetName().c_str() : "");
        return;
    }
    const char* wanted = name ? name : "";
    m_current = motion->GetAnimation(wanted) ? wanted : "";
}

Anim::Animation* AltCollisionExtension::FindAnimation() const
{
    if (m_current.empty())
        return nullptr;
    const Object* owner = GetOwner();
    const Anim::MotionModel* model = owner ? owner->GetMotionModel() : nullptr;
    const Anim::Motion* motion = model ? model->GetMotion(AltCollisionMotion) : nullptr;
    const Anim::Motion::AnimationEntry* entry =
        motion ? motion->GetEntry(m_current.c_str()) : nullptr;
    return entry ? entry->animation.get() : nullptr;
}

SpritePtr AltCollisionExtension::GetCollisionImage() const
{
    Anim::Animation* alternative = FindAnimation();
    // A non-null result implies an owner, so GetOwner() needs no check below. The clamp needs at
    // least one frame.
    if (!alternative || alternative->FrameCount() == 0)
        return nullptr;
    uint32_t index = 0;
    const Anim::MotionModel* model = GetOwner()->GetMotionModel();
    const Anim::Motion* shown = model ? model->GetCurrentMotion() : nullptr;
    if (const Anim::Animation* animation = shown ? shown->GetCurrentAnim() : nullptr)
        index = animation->GetCurrentFrame();
    // With frame 7 shown and 4 alternative frames, the index becomes 3.
    if (index >= alternative->FrameCount())
        index = alternative->FrameCount() - 1;
    // This moves the frame of the animation held by the motion model, although the method is
    // const.
    alternative->SetCurrentFrame(index);
    return alternative->GetCurrentSprite();
}
