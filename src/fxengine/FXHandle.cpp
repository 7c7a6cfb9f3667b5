// Effect handles: each call checks that the effect still exists.
#include "fxengine/FXHandle.h"

bool FXHandle::IsValid() const
{
    const FXBase* effect = Get();
    // A killed effect that has not been erased yet already counts as invalid here, although the
    // other methods still reach it through Get.
    return effect && effect->IsAlive();
}

void FXHandle::Stop(bool fade)
{
    if (FXBase* effect = Get())
    {
        // During a fade the handle stays valid until the life runs out; Kill makes it invalid at
        // once.
        if (fade)
            effect->Stop();
        else
            effect->Kill();
    }
}

void FXHandle::FadeOut(float seconds)
{
    if (FXBase* effect = Get())
        effect->FadeOut(seconds);
}

bool FXHandle::GetFlipped() const
{
    const FXBase* effect = Get();
    // A handle whose effect is gone reports false, the same as an unflipped effect.
    return effect && effect->GetFlipped();
}

void FXHandle::SetFlipped(bool flipped)
{
    if (FXBase* effect = Get())
        effect->SetFlipped(flipped);
}

void FXHandle::SetIsHidden(bool hidden)
{
    if (FXBase* effect = Get())
        effect->SetHidden(hidden);
}

void FXHandle::SetParticleAnim(const char* path)
{
    if (FXBase* effect = Get())
        effect->SetParticleAnim(path);
}

void FXHandle::SetModulate(const Colour& colour)
{
    if (FXBase* effect = Get())
        effect->SetModulate(colour);
}

void FXHandle::SetLayer(int layer)
{
    if (FXBase* effect = Get())
        effect->SetLayer(layer);
}

const Vector2& FXHandle::GetEffectPosition() const
{
    // Returning a reference needs an object that outlives the call, hence the static. For a live
    // effect the reference points into the effect itself, so copy the value if it is needed after
    // the effect may be erased.
    static const Vector2 zero;
    const FXBase* effect = Get();
    return effect ? effect->GetPosition() : zero;
}

void FXHandle::SetEffectPosition(const Vector2& position)
{
    if (FXBase* effect = Get())
        effect->SetPosition(position);
}

void FXHandle::SetEffectFacing(const Vector2& facing)
{
    if (FXBase* effect = Get())
        effect->SetFacing(facing);
}

void FXHandle::SetEffectOffset(const Vector2& offset)
{
    if (FXBase* effect = Get())
        effect->SetOffset(offset);
}

void FXHandle::SetPosition(const Vector2F& position)
{
    // Fixed-point callers go through the float version, so both share its check for a missing
    // effect.
    SetEffectPosition(position.ToFloats());
}

void FXHandle::SetOffset(const Vector2F& offset)
{
    SetEffectOffset(offset.ToFloats());
}

void FXHandle::SetFacing(const Vector2F& facing)
{
    SetEffectFacing(facing.ToFloats());
}

Vector2F FXHandle::GetPosition() const
{
    const FXBase* effect = Get();
    if (!effect)
        return Vector2F();
    const Vector2& p = effect->GetPosition();
    // This is a converted copy, so unlike GetEffectPosition's result it stays usable after the
    // effect is gone.
    return Vector2F(Fixed(p.x), Fixed(p.y));
}
