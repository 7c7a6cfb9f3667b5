// FXHandle: what callers keep of a running effect. It never keeps the effect alive, and every
// call does nothing (or answers a neutral value) once the effect has ended.
#pragma once

#include "fxengine/FXBase.h"
#include "math/Colour.h"
#include "math/Vector2.h"
#include "math/Vector2F.h"
#include "util/WeakHandle.h"

#include <typeinfo>

// Built on Util::WeakHandle: valid while the manager's live list holds the effect and its
// alive flag is set. Effects are destroyed only by the manager's walks, never during a call
// on a handle. Copyable; a default handle names nothing.
class FXHandle
{
public:
    FXHandle() = default;
    explicit FXHandle(FXBase* effect)
        : m_effect(effect ? effect->GetHandle() : Util::WeakHandle<FXBase>())
    {
    }

    // The effect while it exists (alive or not yet erased), else null.
    FXBase* Get() const { return m_effect.Get(); }
    // The effect exists and its alive flag is set.
    bool IsValid() const;
    // fade true: fades out over 2 s (or the shorter life left); false: ends at once.
    void Stop(bool fade);
    // Fades out over the seconds; 0 or less ends the effect at once.
    void FadeOut(float seconds);
    bool GetFlipped() const;
    void SetFlipped(bool flipped);
    // A hidden effect keeps running but is not drawn.
    void SetIsHidden(bool hidden);
    void SetParticleAnim(const char* path);
    void SetModulate(const Colour& colour);
    void SetLayer(int layer);
    // The effect's position; a shared zero vector once the effect is gone.
    const Vector2& GetEffectPosition() const;
    void SetEffectPosition(const Vector2& position);
    void SetEffectPosition(float x, float y) { SetEffectPosition(Vector2(x, y)); }
    void SetEffectFacing(const Vector2& facing);
    void SetEffectOffset(const Vector2& offset);

    // The policy parts, only when the effect's policy is of class P (null otherwise or once
    // the effect is gone): an effect file decides its type, so a caller that expects a
    // "Spiral" asks for SpiralPatternPolicy and gets null from any other type.
    template <class P> P* GetSpawnPolicy() const
    {
        FXBase* effect = Get();
        return effect ? static_cast<P*>(effect->GetSpawnPolicy(typeid(P))) : nullptr;
    }
    template <class P> P* GetPatternPolicy() const
    {
        FXBase* effect = Get();
        return effect ? static_cast<P*>(effect->GetPatternPolicy(typeid(P))) : nullptr;
    }

    // The script forms: fixed-point vectors converted with Fixed::ToFloat, and back by
    // multiplying by 2^32 and truncating toward zero.
    void SetPosition(const Vector2F& position);
    void SetOffset(const Vector2F& offset);
    void SetFacing(const Vector2F& facing);
    Vector2F GetPosition() const;

    // Same effect (or both empty/ended).
    bool operator==(const FXHandle& other) const { return m_effect == other.m_effect; }

private:
    Util::WeakHandle<FXBase> m_effect;
};
