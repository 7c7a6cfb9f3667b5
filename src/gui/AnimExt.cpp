// The animation extension: loading, playing, pulsing, hit regions and drawing.
#include "gui/AnimExt.h"

#include "animation/Animation.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/RenderMath.h"
#include "graphicsengine/ResourceAccess.h"
#include "gui/ButtonExt.h"
#include "gui/LuaRead.h"
#include "gui/Widget.h"
#include "math/Fixed.h"
#include "script/LuaTable.h"
#include "util/Log.h"

#include <algorithm>
#include <cmath>

namespace
{
// Shows a looping animation for a widget and derives the widget's hit rectangle from it. Load
// reads the settings and creates the animations; each Update then refreshes the hit rectangle,
// advances the frame and moves the pulse, and Render draws the current sprite either directed or
// multiplied. Drawing, hit tests and bounds all take their size from GetEffectiveScale, so they
// agree on how large the frame is. A ButtonExt on the same widget drives the scale and frame from
// outside and decides whether the disabled animation is drawn.
const char* const kFolder = "DATA:Animations/";
}

AnimExt::AnimExt(Widget* owner) : WidgetExtTempl(owner) {}
AnimExt::~AnimExt() = default;

std::unique_ptr<Anim::Animation> AnimExt::LoadAnimation(const std::string& name)
{
    return std::make_unique<Anim::Animation>(kFolder + name);
}

bool AnimExt::Load(LuaTable& table)
{
    table.GetBool("auto_hitregion", &m_autoHitRegion);
    table.GetBool("disable_collision_mask", &m_disableCollisionMask);
    std::string name, lastPath;
    if (table.GetRawString("animation", &name))
    {
        m_animation = LoadAnimation(name);
        lastPath = kFolder + name;
        // The widget takes the unscaled frame size; the scale settings are read further down and
        // act on the hit rectangle instead.
        if (m_autoHitRegion)
            m_owner->SetSize(float(m_animation->GetCurrentWidth()),
                             float(m_animation->GetCurrentHeight()));
    }
    if (table.GetRawString("animation_disabled", &name))
    {
        m_disabledAnimation = LoadAnimation(name);
        lastPath = kFolder + name;
    }
    Vector2 facing(1.0f, 0.0f);
    if (gui::ReadVector(table, "facing", facing))
    {
        // Render takes the arc cosine of facing.x, so the vector is brought to length 1 here: (3,
        // 4) becomes (0.6, 0.8). A zero vector has no direction and falls back to unturned.
        const float length = std::sqrt(facing.x * facing.x + facing.y * facing.y);
        if (length == 0.0f)
        {
            Warning("Bad facing when loading anim %s", lastPath.c_str());
            m_facing = Vector2(1.0f, 0.0f);
        }
        else
            m_facing = Vector2(facing.x / length, facing.y / length);
    }
    gui::ReadVector(table, "scale", m_scale);
    table.GetFloat("pulse_scale", &m_pulseScale);
    table.GetFloat("pulse_speed", &m_pulseSpeed);
    m_pulseDirection = 0;
    table.GetFloat("alpha", &m_alpha);
    table.GetFloat("custom_fps", &m_customFps);
    table.GetFloat("additional_scale", &m_additionalScale);
    table.GetBool("do_not_animate", &m_doNotAnimate);
    table.GetBool("blend", &m_blend);
    return true;
}

void AnimExt::SetAnimation(const char* name)
{
    const std::string path = kFolder + std::string(name ? name : "");
    // Compared as the engine keys paths (the animation may keep its normalised form).
    if (m_animation && gfx::NormalisePath(m_animation->GetPath()) == gfx::NormalisePath(path))
        return;
    m_animation = std::make_unique<Anim::Animation>(path);
}

Vector2 AnimExt::GetEffectiveScale() const
{
    // Only (0, 0) stands for "no scale set"; with a single zero component that axis stays at zero.
    if (m_scale.x == 0.0f && m_scale.y == 0.0f)
        return Vector2(m_additionalScale, m_additionalScale);
    return Vector2(m_scale.x * m_additionalScale, m_scale.y * m_additionalScale);
}

int AnimExt::GetCurrentFrame() const
{
    return m_animation ? int(m_animation->GetCurrentFrame()) : 0;
}

void AnimExt::SetCurrentFrame(unsigned index)
{
    if (m_animation && index < m_animation->FrameCount())
        m_animation->SetCurrentFrame(index);
}

unsigned AnimExt::GetFrameCount() const
{
    return m_animation ? m_animation->FrameCount() : 0;
}

void AnimExt::ReloadResources()
{
    if (m_animation)
        m_animation->ReloadSprites();
    if (m_disabledAnimation)
        m_disabledAnimation->ReloadSprites();
}

bool AnimExt::HitTest(const Vector2& point) const
{
    // With the mask disabled this accepts every point, so the caller's rectangle test must already
    // have passed.
    if (m_disableCollisionMask)
        return true;
    const SpritePtr sprite = m_animation ? m_animation->GetCurrentSprite() : nullptr;
    const CollisionBitmap* mask = sprite ? sprite->GetPixelCollision() : nullptr;
    if (!mask)
        return false;
    const Vector2 k = GetEffectiveScale();
    if (k.x == 0.0f || k.y == 0.0f)
        return false; // nothing is drawn, so nothing can be hit
    const Vector2 p = m_owner->GetScreenPosition();
    // Undoes position and scale to reach mask coordinates: a point 10 to the right of the widget
    // at scale 2 with mask offset -8 gives column 10 / 2 + 8 = 13.
    const double lx = double(point.x - p.x) / double(k.x) - mask->OffsetX();
    const double ly = double(point.y - p.y) / double(k.y) - mask->OffsetY();
    // Floor, not truncation: -0.5 must become column -1, outside the mask, and not column 0.
    return mask->Get(int(std::floor(lx)), int(std::floor(ly)));
}

void AnimExt::UpdateHitRegion()
{
    const Vector2 k = GetEffectiveScale();
    if (!m_autoHitRegion)
    {
        // The widget's own size centred on its position: 100 x 40 at scale 1 gives (-50, -20) to
        // (50, 20).
        const float w = m_owner->GetWidth() / 2.0f, h = m_owner->GetHeight() / 2.0f;
        m_owner->SetHitRect(Vector2(-w * k.x, -h * k.y), Vector2(w * k.x, h * k.y));
        return;
    }
    if (!m_animation)
        return;
    const SpritePtr sprite = m_animation->GetCurrentSprite();
    if (const CollisionBitmap* mask = sprite ? sprite->GetPixelCollision() : nullptr)
    {
        // The mask's offset is its top left corner relative to the position, so it is added:
        // offset -8, width 16 and scale 2 span -16 to 16.
        const float x = float(mask->OffsetX()), y = float(mask->OffsetY());
        m_owner->SetHitRect(Vector2(x * k.x, y * k.y), Vector2((x + float(mask->width)) * k.x,
                                                               (y + float(mask->height)) * k.y));
        return;
    }
    // Without a mask the whole frame counts. Its offset points from the frame's corner to the
    // position, so it is subtracted, unlike the mask's.
    const Vector2 o = m_animation->GetCurrentOffset();
    const float w = float(m_animation->GetCurrentWidth()),
                h = float(m_animation->GetCurrentHeight());
    m_owner->SetHitRect(Vector2(-o.x * k.x, -o.y * k.y),
                        Vector2(-o.x * k.x + w * k.x, -o.y * k.y + h * k.y));
}

void AnimExt::Update(float dt)
{
    // Runs before the frame and pulse advance, so the hit rectangle belongs to the frame and scale
    // that the previous update left.
    UpdateHitRegion();
    float t = dt;
    // The custom rate is relative to 30 frames per second: a rate of 60 doubles the time step. The
    // scaled step also drives the pulse below.
    if (m_customFps != 0.0f)
        t = dt / 30.0f * m_customFps;
    if (m_animation && !m_doNotAnimate)
    {
        // Restarting a finished animation is what makes it loop.
        if (m_animation->IsFinished())
            m_animation->Restart();
        m_animation->Update(Fixed(t));
    }
    if (m_pulseSpeed != 0.0f)
    {
        // Direction 0 counts the timer up to m_pulseSpeed and 1 counts it back to zero, so
        // m_pulseSpeed is the length of one half of the pulse and a larger value pulses more
        // slowly.
        if (m_pulseDirection == 0)
        {
            m_pulseTimer += t;
            if (m_pulseTimer >= m_pulseSpeed)
            {
                m_pulseTimer = m_pulseSpeed;
                m_pulseDirection = 1;
            }
        }
        else
        {
            m_pulseTimer -= t;
            if (m_pulseTimer <= 0.0f)
            {
                m_pulseTimer = 0.0f;
                m_pulseDirection = 0;
            }
        }
        // Interpolates from 1 to m_pulseScale: halfway through with a pulse scale of 1.2 gives
        // 1.1. The result replaces m_scale on each update, so a scale set from outside does not
        // last while pulsing.
        const float f = (m_pulseTimer / m_pulseSpeed) * (m_pulseScale - 1.0f) + 1.0f;
        m_scale = Vector2(f, f);
    }
}

void AnimExt::Render(const Vector2& position)
{
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    if (!graphics)
        return;
    Anim::Animation* a = m_animation.get();
    // The disabled animation needs a ButtonExt to report that it is not highlighted; on a widget
    // without one the normal animation stays.
    if (m_disabledAnimation)
        if (const ButtonExt* button = m_owner->GetExt<ButtonExt>();
            button && !button->IsHighlighted())
            a = m_disabledAnimation.get();
    const SpritePtr sprite = a ? a->GetCurrentSprite() : nullptr;
    if (!sprite)
        return;
    const Vector2 k = GetEffectiveScale();
    if (!m_blend)
    {
        graphics->DrawSpriteDirected(position, *sprite, m_facing, k, m_alpha, m_flipped, m_colour);
        return;
    }
    if (!sprite->GetTexture())
        return;
    float angle = 0.0f;
    // The arc cosine covers only 0 to pi, so the sign of y picks the half turn: (0, 1) gives pi /
    // 2 and (0, -1) gives -pi / 2.
    if (m_facing.y == 0.0f)
        angle = m_facing.x > 0.0f ? 0.0f : 3.14159265358979f;
    else
        angle = m_facing.y > 0.0f ? std::acos(m_facing.x) : -std::acos(m_facing.x);
    Vector2 s = k;
    if (s.x == 0.0f && s.y == 0.0f)
        s = Vector2(1.0f, 1.0f);
    // Mirroring is a negative x scale, applied after the zero check so that the fallback scale is
    // mirrored too.
    if (m_flipped)
        s.x = -s.x;
    Matrix4x3 transform = gfx::Scale(s.x, s.y);
    gfx::Multiply(transform, Matrix4x3::CreateRotation(-angle));
    gfx::Multiply(transform, gfx::Translation(position.x, position.y));
    graphics->RenderSpriteMultipliedAt(*sprite->GetTexture(), m_colour, transform,
                                       graphics->GetProjection());
}

// Widens the hit rectangle to take in the current frame, and never shrinks it. A frame spanning
// (-10, -10) to (20, 20) joined with a rectangle from (-5, -5) to (25, 5) gives (-10, -10) to (25,
// 20).
void AnimExt::GrowBounds()
{
    if (!m_animation)
        return;
    const Vector2 k = GetEffectiveScale();
    const Vector2 o = m_animation->GetCurrentOffset();
    const float w = float(m_animation->GetCurrentWidth()),
                h = float(m_animation->GetCurrentHeight());
    const Vector2 tl(-o.x * k.x, -o.y * k.y);
    const Vector2 br(tl.x + w * k.x, tl.y + h * k.y);
    const Vector2& otl = m_owner->GetHitTopLeft();
    const Vector2& obr = m_owner->GetHitBottomRight();
    // Both corners are worked out before SetHitRect changes the owner's rectangle, from which otl
    // and obr were taken.
    const Vector2 a(std::min(tl.x, otl.x), std::min(tl.y, otl.y));
    const Vector2 b(std::max(br.x, obr.x), std::max(br.y, obr.y));
    m_owner->SetHitRect(a, b);
    m_owner->SetWidth(std::max(m_owner->GetWidth(), b.x - a.x));
    m_owner->SetHeight(std::max(m_owner->GetHeight(), b.y - a.y));
}
