// One drawable element of an effect: a sprite animation and/or a line of text that moves,
// turns, scales and fades.
#pragma once

#include "fxengine/FXConstants.h"
#include "fxengine/FXParticlePool.h"
#include "math/Colour.h"
#include "math/Vector2.h"
#include "util/WeakHandle.h"

#include <cstdint>
#include <memory>
#include <string>

class CachedFont;
class FXSpriteBatch;
class LuaTable;
namespace Anim
{
class Animation;
}

// Positions are virtual-screen floats, times float seconds. A particle keeps three older
// copies of its state: the previous values (motion = position - previous position), the
// values at the start of its last step and the values drawing interpolates from. Particles
// are made by the pool (FXParticlePool) and owned through ParticlePtr; a particle is stepped
// and drawn only by its effect. Main thread only.
class FXParticle
{
public:
    enum FadeType : int
    {
        kFadeNone = 0,
        kFadeLinear = 1,
        kFadeQuadratic = 2,
        kFadeLinearInOut = 3,
        kFadePulse = 4,
        kFadePulseInOut = 5,
    };
    // Text style bits.
    static constexpr uint8_t kStyleCentre = 1;
    static constexpr uint8_t kStyleCentreY = 2;

    FXParticle();
    ~FXParticle();
    FXParticle(const FXParticle&) = delete;
    FXParticle& operator=(const FXParticle&) = delete;

    // A template read from a particle table (the current table of `table`); a missing key
    // keeps the value before it.
    static ParticlePtr FromTable(LuaTable& table);
    void LoadTemplate(LuaTable& table);
    // This particle's whole state becomes a copy of `other` (the animation shares its frames
    // and starts from its first frame; the font is shared). Script handles taken earlier stay.
    void CopyFrom(const FXParticle& other);
    // A new live particle from this template, placed at the position with all its history
    // there and its age 0.
    ParticlePtr CloneAt(const Vector2& position) const;

    // One step of dt seconds: animation, age, velocity and impulse, spin.
    void Update(float dt);
    // Draws the particle when it is on `layer`, interpolated from the render-previous state
    // by factor (0..1); its sprite joins `batch` when one is given.
    void Render(int layer, bool flipped, float factor, FXSpriteBatch* batch = nullptr);
    // The opacity multiplier of the fade curve at the current age, in [0, 1].
    float GetFadeFactor() const;
    // Life 0 (unlimited) or younger than its life.
    bool IsValid() const { return m_life == 0.0f || m_life > m_age; }

    // Replaces the animation unless the particle already plays that exact path.
    void SetAnimation(const char* path);
    // Jumps to a random frame (15-bit C generator).
    void PickRandomFrame();
    void SetFont(const std::string& name);

    const Vector2& GetPosition() const { return m_position; }
    const Vector2& GetPrevPosition() const { return m_prevPosition; }
    // previous := position; position := value; the pending impulse is dropped.
    void SetPosition(const Vector2& position);
    // previous := position; position += delta.
    void Displace(const Vector2& delta);
    void SetPrevPosition(const Vector2& position) { m_prevPosition = position; }
    void AddImpulse(const Vector2& impulse) { m_impulse += impulse; }
    const Vector2& GetFacing() const { return m_facing; }
    // Normalised; a zero (or non-finite) vector gives (1, 0).
    void SetFacing(const Vector2& facing);
    // Turns the facing by a radians (clockwise on screen for positive a) and clears the
    // step's motion (previous position := position, impulse := 0).
    void Rotate(float radians);
    const Vector2& GetScale() const { return m_scale; }
    void SetScale(const Vector2& scale);
    const Vector2& GetVelocity() const { return m_velocity; }
    void SetVelocity(const Vector2& velocity) { m_velocity = velocity; }
    float GetAngularVelocity() const { return m_angularVelocity; }
    void SetAngularVelocity(float radiansPerSecond) { m_angularVelocity = radiansPerSecond; }
    const Colour& GetModulate() const { return m_modulate; }
    void SetModulate(const Colour& colour) { m_modulate = colour; }
    int GetLayer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }
    float GetLife() const { return m_life; }
    float GetAge() const { return m_age; }
    int GetFadeType() const { return m_fadeType; }
    const std::string& GetText() const { return m_text; }
    const Colour& GetTextColour() const { return m_textColour; }
    uint8_t GetTextStyle() const { return m_textStyle; }
    const std::shared_ptr<CachedFont>& GetFont() const { return m_font; }
    Anim::Animation* GetAnimation() const { return m_animation.get(); }
    const Vector2& GetRenderPrevPosition() const { return m_renderPosition; }

    // previous, render-previous and step-start state := the current state.
    void ResetHistory();
    // render-previous := the snapshot taken at the start of the last step.
    void StoreRenderPrevious();

    // Text colour alpha times the fade factor, rounded to nearest (halves down), 0..255.
    static uint8_t FadedTextAlpha(uint8_t alpha, float fade);

    // A handle for scripts: null once the particle has died (returned to the pool).
    Util::WeakHandle<FXParticle> GetHandle() { return Util::WeakHandle<FXParticle>(this, m_token); }

private:
    friend class FXParticlePool;
    // Back to the initial state for reuse; handles taken so far expire.
    void Recycle();
    void ReadLabel(LuaTable& table);

    int m_fadeType = kFadeNone;
    float m_life = 0.0f;
    float m_age = 0.0f;
    bool m_animate = true;
    bool m_repeatAnimation = false;
    std::shared_ptr<CachedFont> m_font;
    uint8_t m_textStyle = 0;
    std::string m_text;
    Colour m_textColour{255, 255, 255, 255};
    Vector2 m_textOffset{0.0f, 0.0f};
    Vector2 m_textScale{1.0f, 1.0f};
    std::unique_ptr<Anim::Animation> m_animation;
    std::unique_ptr<Anim::Animation> m_spareAnimation; // kept across reuse, never drawn
    Vector2 m_position{0.0f, 0.0f};
    Vector2 m_facing{1.0f, 0.0f};
    float m_angularVelocity = 0.0f;
    float m_fadeAttack = 0.0f;
    float m_fadeSustain = 0.0f;
    float m_pulsePeriod = 1.0f;
    Vector2 m_prevPosition{0.0f, 0.0f};
    Vector2 m_prevFacing{1.0f, 0.0f};
    Vector2 m_prevScale{1.0f, 1.0f};
    Vector2 m_renderPosition{0.0f, 0.0f};
    Vector2 m_renderFacing{1.0f, 0.0f};
    Vector2 m_renderScale{1.0f, 1.0f};
    Vector2 m_stepPosition{0.0f, 0.0f};
    Vector2 m_stepFacing{1.0f, 0.0f};
    Vector2 m_stepScale{1.0f, 1.0f};
    Vector2 m_velocity{0.0f, 0.0f};
    Vector2 m_impulse{0.0f, 0.0f};
    Vector2 m_scale{1.0f, 1.0f};
    Colour m_modulate{255, 255, 255, 255};
    int m_layer = FXL_Foreground;
    Util::LifeToken m_token;
};
