// The eater extension: eats edible objects in a zone ahead of the owner.
#pragma once

#include "fxengine/FXHandle.h"
#include "math/Vector2F.h"
#include "object/ExtensionType.h"
#include "object/ObjectExtension.h"

#include <cstdint>
#include <vector>

// Every update the eater offers itself to every edible of the level; an edible that accepts
// this eater's blueprint asks TryEat. Food inside the eating zone, with nothing solid between,
// is either claimed and swallowed at the bite frame of the owner's "eat" motion (ordinary
// eaters), or sucked in at once with a spiral effect ("sucks_food"), which the owner's script
// hears through "OnEat" with the food's GUID. A walking eater eats only while it walks.
class EaterExtension final : public ObjectExtension<ET_Eater>
{
public:
    // The factor by which a sucked item's effect closes on the eater per update: the Fixed of
    // the single-precision 0.8.
    static const Fixed SuckFactor;

    explicit EaterExtension(Object* owner) : ObjectExtension(owner) {}
    EaterExtension(const EaterExtension& other) = default;

    // "length_forward", "length_sideways", "radius" (world units), "frames_to_eat",
    // "excess_frames", "windup_frames" (frames of the eat animation) and "sucks_food", each
    // when present; then the idle state.
    void LoadParams(LuaTable& table) override;
    std::unique_ptr<ObjectExtensionBase> Clone(Object* newOwner) const override;
    // Offers itself to the food, starts a claimed eat, moves the sucked effects and ends an
    // eat whose animation finished or whose walker stopped walking.
    void Update(Fixed dt) override;
    void Save(LuaTable&) override {}
    void Load(LuaTable&) override {}
    // Idle again; the sucked effects run on but are no longer followed.
    void Reset() override;

    // The owner's current motion is "eat" and its animation's frame k is in
    // [windup_frames, frames_to_eat + excess_frames + slack).
    bool IsEating(int slack) const;
    int GetFramesToEat() const { return m_framesToEat; }
    // Asked by the food's edible extension. Sets claimed when an ordinary eater claims the
    // food; true when this eater takes it.
    bool TryEat(Object* food, bool& claimed);
    // Whether terrain or a solid foreground object lies between the two objects' positions.
    static bool IsPathBlocked(const Object& a, const Object& b);
    // Food's quiet emotion: AddEmotionByName on the simulation's emotion manager.
    static void AddEmotionByName(const char* name, int amount);

    bool IsReady() const { return m_ready; }
    bool IsPending() const { return m_pending; }
    bool SucksFood() const { return m_sucksFood; }
    int GetFramesLeft() const { return m_framesLeft; }
    Fixed GetRadius() const { return m_radius; }
    Fixed GetLengthForward() const { return m_lengthForward; }
    Fixed GetLengthSideways() const { return m_lengthSideways; }
    size_t GetSuckedCount() const { return m_suckedEffects.size(); }
    const std::vector<Vector2F>& GetSuckedPositions() const { return m_suckedPositions; }
    // The frame index of the owner's current animation (0 without one).
    uint32_t GetCurrentAnimationFrame() const;

private:
    bool IsWalkerNotWalking() const;
    void Suck(Object& food);

    int32_t m_excessFrames = 0;
    int32_t m_windupFrames = 0;
    int32_t m_framesToEat = 0;
    Fixed m_lengthForward;
    Fixed m_lengthSideways;
    Fixed m_radius;
    bool m_pending = false;
    bool m_ready = true;
    bool m_sucksFood = false;
    int32_t m_framesLeft = 0;
    std::vector<FXHandle> m_suckedEffects;
    std::vector<Vector2F> m_suckedPositions;
};
