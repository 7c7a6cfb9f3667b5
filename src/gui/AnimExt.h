// AnimExt (type 2, "anim_ext"): a looping frame animation at the widget's position, optionally
// at a custom frame rate, pulsing, tinted, turned, mirrored or multiply-blended; it can size the
// widget from its frame and restrict hits to opaque pixels.
#pragma once

#include "gui/WidgetExt.h"
#include "math/Colour.h"

#include <memory>
#include <string>

namespace Anim
{
class Animation;
}

class AnimExt : public WidgetExtTempl<WET_Anim>
{
public:
    explicit AnimExt(Widget* owner);
    ~AnimExt() override;

    // "auto_hitregion", "disable_collision_mask", "animation", "animation_disabled", "facing",
    // "scale", "pulse_scale", "pulse_speed", "alpha", "custom_fps", "additional_scale",
    // "do_not_animate", "blend".
    bool Load(LuaTable& table) override;
    void ReloadResources() override;
    void Render(const Vector2& position) override;
    void Update(float dt) override;
    void GrowBounds() override;

    // Loads "DATA:Animations/" + name unless that animation is already shown.
    void SetAnimation(const char* name);
    Anim::Animation* GetAnimation() const { return m_animation.get(); }
    void SetColour(const Colour& colour) { m_colour = colour; }
    void SetAlpha(float alpha) { m_alpha = alpha; }
    void SetFlipped(bool flipped) { m_flipped = flipped; }
    bool IsFlipped() const { return m_flipped; }
    // The direction the animation is turned to (a unit vector; (1, 0) unturned).
    void SetFacing(const Vector2& facing) { m_facing = facing; }
    const Vector2& GetFacing() const { return m_facing; }
    void SetScale(const Vector2& scale) { m_scale = scale; }
    const Vector2& GetScale() const { return m_scale; }
    // The effective scale: scale x additional scale, with (0, 0) standing for 1.
    Vector2 GetEffectiveScale() const;
    int GetCurrentFrame() const;
    // Nothing for an index past the last frame.
    void SetCurrentFrame(unsigned index);
    unsigned GetFrameCount() const;
    // True when rectangle hits are enough; else the current frame's mask must have a bit at the
    // point (unscaled about the widget's position). A zero scale hits nothing.
    bool HitTest(const Vector2& point) const;
    // The hit rectangle from the current frame (auto hit region) or the widget size.
    void UpdateHitRegion();

private:
    std::unique_ptr<Anim::Animation> LoadAnimation(const std::string& name);

    std::unique_ptr<Anim::Animation> m_animation;
    std::unique_ptr<Anim::Animation> m_disabledAnimation;
    Colour m_colour{255, 255, 255, 255};
    float m_alpha = 1.0f;
    float m_customFps = 0.0f;
    bool m_doNotAnimate = false;
    bool m_blend = false;
    float m_pulseScale = 0.0f;
    float m_pulseSpeed = 0.0f;
    float m_pulseTimer = 0.0f;
    bool m_autoHitRegion = true;
    bool m_disableCollisionMask = true;
    int m_pulseDirection = 0;
    Vector2 m_scale{0.0f, 0.0f};
    Vector2 m_facing{1.0f, 0.0f};
    bool m_flipped = false;
    float m_additionalScale = 1.0f;
};
