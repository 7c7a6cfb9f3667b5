// The alternative-collision extension: collide with the frames of another animation.
#pragma once

#include "graphicsengine/Sprite.h"
#include "object/ExtensionType.h"
#include "object/ObjectExtension.h"

#include <string>

namespace Anim
{
class Animation;
}

// Replaces the object's collision shape by the frames of one animation of its motion
// "alt_collision" while the shown animation stays the same. The alternative is kept by its
// name, not by a pointer into the motion model, so it survives a reload of the motions.
class AltCollisionExtension final : public MarkerExtension<AltCollisionExtension, ET_AltCollision>
{
public:
    explicit AltCollisionExtension(Object* owner) : MarkerExtension(owner) {}

    // A clone starts without an alternative collision.
    std::unique_ptr<ObjectExtensionBase> Clone(Object* newOwner) const override;
    void Reset() override { m_current = m_start; }
    void SaveStartState() override { m_start = m_current; }

    // Collides with the named animation of the owner's motion "alt_collision". Without that
    // motion: "Object %s has no alt_collision motion!" and no change. A name the motion lacks
    // ("%s animation does not exist!") leaves no alternative active.
    void SetAltCollision(const char* name);
    void ClearAltCollision() { m_current.clear(); }
    // The frame of the alternative animation at the index of the owner's shown frame (its last
    // frame when it is shorter); null while no alternative is active.
    SpritePtr GetCollisionImage() const;
    bool HasCollisionImage() const { return GetCollisionImage() != nullptr; }
    // The active alternative's name; empty when none.
    const std::string& GetAltCollisionName() const { return m_current; }

private:
    Anim::Animation* FindAnimation() const;

    std::string m_start;
    std::string m_current;
};
