// Particles: template tables, stepping, fade curves and drawing.
#include "fxengine/FXParticle.h"

#include "animation/Animation.h"
#include "fxengine/FXSpriteBatch.h"
#include "graphicsengine/CachedFont.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/TextPrinter.h"
#include "math/Fixed.h"
#include "script/LuaTable.h"
#include "util/Log.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace
{
// value / |value|; a zero or non-finite vector gives (1, 0) instead of NaN.
Vector2 Normalised(const Vector2& value)
{
    const float length = std::sqrt(value.x * value.x + value.y * value.y);
    // Written as a negated comparison so that NaN is caught too. (3, 4) has length 5 and gives
    // (0.6, 0.8); a component of 1e20 overflows when squared, the length is infinite and the
    // result is (1, 0).
    if (!(length > 0.0f) || !std::isfinite(length))
        return Vector2(1.0f, 0.0f);
    return Vector2(value.x / length, value.y / length);
}

// The state of a particle before its template is read, shared by every recycled particle.
// Never destroyed: particles may be recycled from static destructors.
const FXParticle& InitialParticle()
{
    static const FXParticle* initial = new FXParticle();
    return *initial;
}

// Spellings accepted for the "fade" key, compared without regard to case.
struct FadeName
{
    const char* name;
    int type;
};
constexpr FadeName kFadeNames[] = {
    {"none", FXParticle::kFadeNone},           {"linear", FXParticle::kFadeLinear},
    {"quadratic", FXParticle::kFadeQuadratic}, {"linearinout", FXParticle::kFadeLinearInOut},
    {"pulse", FXParticle::kFadePulse},         {"pulseinout", FXParticle::kFadePulseInOut},
};
} // namespace

// Defined here and not in the header, where Anim::Animation is only declared: destroying the
// unique_ptr members needs the complete type.
FXParticle::FXParticle() = default;
FXParticle::~FXParticle() = default;

ParticlePtr FXParticle::FromTable(LuaTable& table)
{
    ParticlePtr particle = FXParticlePool::Acquire();
    particle->LoadTemplate(table);
    return particle;
}

void FXParticle::ReadLabel(LuaTable& table)
{
    table.GetString("text", &m_text);
    std::string font;
    if (table.GetString("font", &font) && !font.empty())
        SetFont(font);
    else
    {
        SetFont("default");
        if (!m_text.empty())
            VerboseWarning("FXParticle text with blank font name detected!");
    }
    std::string style;
    if (table.GetString("style", &style))
    {
        // Styles are found as substrings, case-sensitively, and combined: "centre centy" sets 1 |
        // 2 = 3. Bits are only added here, so loading a second label never clears one.
        if (style.find("centre") != std::string::npos)
            m_textStyle |= kStyleCentre;
        if (style.find("centy") != std::string::npos)
            m_textStyle |= kStyleCentreY;
    }
    table.GetColour("colour", &m_textColour.r, &m_textColour.g, &m_textColour.b, &m_textColour.a);
    table.GetFloat2("offset", &m_textOffset.x, &m_textOffset.y);
    table.GetFloat2("scale", &m_textScale.x, &m_textScale.y);
}

void FXParticle::LoadTemplate(LuaTable& table)
{
    if (table.PushTable("label"))
    {
        ReadLabel(table);
        // The label must be popped before the keys below are read: "scale" exists in both tables
        // and would otherwise be taken from the label.
        table.PopTable();
    }
    else
        SetFont("default");

    char animation[255] = {};
    if (table.GetStringBuffer("animation", animation, sizeof(animation)))
        SetAnimation(animation);
    table.GetColour("modulate", &m_modulate.r, &m_modulate.g, &m_modulate.b, &m_modulate.a);
    table.GetFloat("life", &m_life);
    m_age = 0.0f;
    table.GetFloat2("scale", &m_scale.x, &m_scale.y);
    m_prevScale = m_scale;
    // Read through a copy that starts as the current facing, so a missing key keeps it. The stored
    // facing always has length 1: (0, 5) becomes (0, 1).
    Vector2 facing = m_facing;
    table.GetFloat2("facing", &facing.x, &facing.y);
    m_facing = Normalised(facing);
    m_prevFacing = m_facing;
    table.GetFloat2("velocity", &m_velocity.x, &m_velocity.y);
    table.GetFloat("angular_velocity", &m_angularVelocity);
    table.GetBool("repeat_animation", &m_repeatAnimation);
    table.GetBool("animate", &m_animate);
    table.GetInt("particle_placement", &m_layer);

    m_fadeType = kFadeNone;
    std::string fade;
    bool known = false;
    if (table.GetString("fade", &fade))
        for (const FadeName& entry : kFadeNames)
            if (strcasecmp(fade.c_str(), entry.name) == 0)
            {
                m_fadeType = entry.type;
                known = true;
            }
    // A missing key gets here as well as an unknown name, so a template without a fade has to say
    // "none" to avoid the warning.
    if (!known)
        Warning("FX: bad fade type. Defaulting to none.");
    // Attack and sustain are fractions of the life, not seconds: with a life of 4 and an attack of
    // 0.25 the fade-in ends at age 1.
    table.GetFloat("fade_attack_k", &m_fadeAttack);
    table.GetFloat("fade_sustain_k", &m_fadeSustain);
    // Its unit depends on the fade type: seconds for "pulse", but for "pulseinout" a fraction of
    // the stretch between attack and sustain, where 0.5 gives two pulses.
    table.GetFloat("pulse_period", &m_pulsePeriod);
}

void FXParticle::CopyFrom(const FXParticle& other)
{
    if (&other == this)
        return;
    // Recycle resets a particle by copying the initial one, so a new field needs a line here too,
    // or its value would carry over into the particle's next use. Only m_token and
    // m_spareAnimation are left out on purpose: they belong to this object, not to the state.
    m_fadeType = other.m_fadeType;
    m_life = other.m_life;
    m_age = other.m_age;
    m_animate = other.m_animate;
    m_repeatAnimation = other.m_repeatAnimation;
    m_font = other.m_font;
    m_textStyle = other.m_textStyle;
    m_text = other.m_text;
    m_textColour = other.m_textColour;
    m_textOffset = other.m_textOffset;
    m_textScale = other.m_textScale;
    if (other.m_animation)
    {
        // Reuses this particle's own animation object, then the spare, and allocates only when
        // both are null. At most one of the two is set at a time, since each is filled by moving
        // from the other or while the other is empty.
        if (!m_animation)
            m_animation = m_spareAnimation ? std::move(m_spareAnimation)
                                           : std::make_unique<Anim::Animation>();
        m_animation->CopyFrom(*other.m_animation);
    }
    else if (m_animation)
    {
        // Keep the object for the next particle with an animation, but let its frames go.
        static const Anim::Animation* empty = new Anim::Animation();
        m_animation->CopyFrom(*empty);
        m_spareAnimation = std::move(m_animation);
    }
    m_position = other.m_position;
    m_facing = other.m_facing;
    m_angularVelocity = other.m_angularVelocity;
    m_fadeAttack = other.m_fadeAttack;
    m_fadeSustain = other.m_fadeSustain;
    m_pulsePeriod = other.m_pulsePeriod;
    m_prevPosition = other.m_prevPosition;
    m_prevFacing = other.m_prevFacing;
    m_prevScale = other.m_prevScale;
    m_renderPosition = other.m_renderPosition;
    m_renderFacing = other.m_renderFacing;
    m_renderScale = other.m_renderScale;
    m_stepPosition = other.m_stepPosition;
    m_stepFacing = other.m_stepFacing;
    m_stepScale = other.m_stepScale;
    m_velocity = other.m_velocity;
    m_impulse = other.m_impulse;
    m_scale = other.m_scale;
    m_modulate = other.m_modulate;
    m_layer = other.m_layer;
}

ParticlePtr FXParticle::CloneAt(const Vector2& position) const
{
    ParticlePtr particle = FXParticlePool::Acquire();
    particle->CopyFrom(*this);
    // These resets must follow CopyFrom, which overwrites the same fields. Facing, scale, their
    // history, velocity and any pending impulse stay as the template has them.
    particle->m_age = 0.0f;
    particle->m_position = position;
    particle->m_prevPosition = position;
    particle->m_renderPosition = position;
    particle->m_stepPosition = position;
    return particle;
}

void FXParticle::Recycle()
{
    // CopyFrom leaves the token alone, so it is ended here; otherwise a script's old handle would
    // reach whatever this object becomes next.
    m_token.Kill();
    CopyFrom(InitialParticle());
}

void FXParticle::Update(float dt)
{
    if (m_animate && m_animation)
    {
        m_animation->Update(Fixed(dt));
        if (m_repeatAnimation && m_animation->IsFinished())
            m_animation->Restart();
    }
    // The snapshot is taken before anything moves, so StoreRenderPrevious can later give drawing
    // the start of this step, even if the previous values are changed in between.
    m_stepPosition = m_position;
    m_stepFacing = m_facing;
    m_stepScale = m_scale;
    m_age += dt;
    m_prevPosition = m_position;
    // Velocity is scaled by dt but the impulse is a plain distance, used once and then cleared.
    // From x = 10 with velocity 60, dt 1/30 and impulse 3, the result is 10 + 2 + 3 = 15.
    m_position.x += m_velocity.x * dt + m_impulse.x;
    m_position.y += m_velocity.y * dt + m_impulse.y;
    m_impulse = Vector2(0.0f, 0.0f);
    m_prevFacing = m_facing;
    m_prevScale = m_scale;
    // The test is more than a shortcut: Rotate also sets the previous position to the current one,
    // so even a turn by 0 would wipe out this step's motion. For a spinning particle, position
    // minus previous position is therefore zero after Update.
    if (m_angularVelocity != 0.0f)
        Rotate(m_angularVelocity * dt);
}

float FXParticle::GetFadeFactor() const
{
    const float life = m_life;
    const float age = m_age;
    float factor = 1.0f;
    // Depends on the age alone, never on the life. With a period of 2 the factor is 0 at age 0, 1
    // at age 1 and 0 again at age 2.
    if (m_fadeType == kFadePulse)
        factor = 1.0f - (std::cos(age / m_pulsePeriod * FX::kTwoPi) + 1.0f) * 0.5f;
    else if (life != 0.0f)
    {
        const float remaining = (life - age) / life;
        const float f = age / life;
        // The fade-out after the sustain; a sustain of 1 or more has no such part.
        const float tail = 1.0f - m_fadeSustain > 0.0f ? (1.0f - f) / (1.0f - m_fadeSustain) : 0.0f;
        switch (m_fadeType)
        {
        case kFadeLinear:
            factor = remaining;
            break;
        case kFadeQuadratic:
            // Stays brighter than the linear curve for longer: with a quarter of the life left the
            // factor is 0.5.
            factor = std::sqrt(remaining);
            break;
        case kFadeLinearInOut:
            // With attack 0.2 and sustain 0.8, f = 0.1 gives 0.5, f = 0.5 gives 1 and f = 0.9
            // gives 0.1 / 0.2 = 0.5. An attack of 0 never enters the first branch, so it is never
            // divided by.
            if (m_fadeAttack > f)
                factor = f / m_fadeAttack;
            else if (f < m_fadeSustain)
                factor = 1.0f;
            else
                factor = tail;
            break;
        case kFadePulseInOut:
            // The cosine starts at 1 where the attack ends, so the curve does not jump there. It
            // is back at 1 when the sustain ends only if 1 / m_pulsePeriod is a whole number; the
            // tail starts from 1 in any case.
            if (m_fadeAttack > f)
                factor = f / m_fadeAttack;
            else if (f < m_fadeSustain)
                factor = (std::cos(((f - m_fadeAttack) / (m_fadeSustain - m_fadeAttack)) *
                                   FX::kTwoPi / m_pulsePeriod) +
                          1.0f) *
                         0.5f;
            else
                factor = tail;
            break;
        default:
            break;
        }
    }
    // NaN (a zero pulse period, a life below the age) draws nothing rather than garbage.
    if (!(factor > 0.0f))
        return 0.0f;
    return factor > 1.0f ? 1.0f : factor;
}

uint8_t FXParticle::FadedTextAlpha(uint8_t alpha, float fade)
{
    // Subtracting a half before rounding up sends exact halves down: 255 * 0.5 = 127.5 gives 127.
    // The range tests come before the cast because converting NaN or an out-of-range float to
    // uint8_t is undefined.
    const float value = std::ceil(static_cast<float>(alpha) * fade - 0.5f);
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? 255 : static_cast<uint8_t>(value);
}

void FXParticle::Render(int layer, bool flipped, float factor, FXSpriteBatch* batch)
{
    if (layer != m_layer)
        return;
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    if (!graphics)
        return;
    const float fade = GetFadeFactor();
    Vector2 position, scale;
    LerpVector2f(position, m_renderPosition, m_position, factor);
    LerpVector2f(scale, m_renderScale, m_scale, factor);
    if (m_animation)
        if (const SpritePtr sprite = m_animation->GetCurrentSprite())
        {
            // A blend of two unit vectors is shorter than 1: halfway from (1, 0) to (0, 1) is
            // (0.5, 0.5), so it is normalised again before drawing. Halfway between opposite
            // facings it is zero and falls back to (1, 0).
            Vector2 direction;
            LerpVector2f(direction, m_renderFacing, m_facing, factor);
            const float alpha = m_modulate.a / 255.0f * fade;
            if (batch)
                batch->Add(position, *sprite, Normalised(direction), scale, alpha, flipped,
                           m_modulate);
            else
                graphics->DrawSpriteDirected(position, *sprite, Normalised(direction), scale, alpha,
                                             flipped, m_modulate);
        }
    if (!m_text.empty() && m_font)
    {
        // Text is drawn straight away, so the sprites still waiting in the batch must go first or
        // they would cover it.
        if (batch)
            batch->Flush();
        Colour colour = m_textColour;
        colour.a = FadedTextAlpha(m_textColour.a, fade);
        // Text ignores the facing and the modulate colour. Its own scale multiplies the
        // particle's, 2 and 1.5 giving 3, while the offset is added unscaled.
        m_font->PrintString(m_text, colour, position + m_textOffset,
                            (m_textStyle & kStyleCentre) != 0, (m_textStyle & kStyleCentreY) != 0,
                            Vector2(1.0f, 0.0f),
                            Vector2(m_textScale.x * scale.x, m_textScale.y * scale.y));
    }
}

void FXParticle::SetAnimation(const char* path)
{
    if (!path)
        return;
    // Keeps a caller that sets the same path again and again from loading it each time.
    if (m_animation && m_animation->GetPath() == path)
        return;
    if (!m_animation)
        m_animation =
            m_spareAnimation ? std::move(m_spareAnimation) : std::make_unique<Anim::Animation>();
    m_animation->Load(path);
}

void FXParticle::PickRandomFrame()
{
    if (!m_animation)
        return;
    RandomModeScope scope(false);
    const int count = static_cast<int>(m_animation->FrameCount());
    const int frame = Random::GetIntRange(VRIK_RANDOM_TAG("GET RANDOM INT RANGE"), 0, count - 1);
    // An animation without frames has no index to set, so the number drawn above is dropped.
    if (count > 0)
        m_animation->SetCurrentFrame(static_cast<uint32_t>(frame));
}

void FXParticle::SetFont(const std::string& name)
{
    TextPrinter* printer = TextPrinter::GetInstance();
    // Without a printer the font is null, and Render then skips the text.
    m_font = printer ? printer->GetFont(name) : nullptr;
}

void FXParticle::SetPosition(const Vector2& position)
{
    // The step-start and render copies are not touched here, so drawing still interpolates from
    // the old place; ResetHistory removes that slide after a jump.
    m_prevPosition = m_position;
    m_position = position;
    m_impulse = Vector2(0.0f, 0.0f);
}

void FXParticle::Displace(const Vector2& delta)
{
    // Unlike SetPosition, this keeps the pending impulse, which the next Update still applies.
    m_prevPosition = m_position;
    m_position += delta;
}

void FXParticle::SetFacing(const Vector2& facing)
{
    m_prevFacing = m_facing;
    m_facing = Normalised(facing);
}

void FXParticle::Rotate(float radians)
{
    m_prevFacing = m_facing;
    // A quarter turn has c = 0 and s = 1 and takes (1, 0) to (0, -1). Normalising each time keeps
    // rounding errors from adding up over many small turns.
    const float c = std::cos(radians), s = std::sin(radians);
    m_facing =
        Normalised(Vector2(m_facing.x * c + m_facing.y * s, -m_facing.x * s + m_facing.y * c));
    m_prevPosition = m_position;
    m_impulse = Vector2(0.0f, 0.0f);
}

void FXParticle::SetScale(const Vector2& scale)
{
    m_prevScale = m_scale;
    m_scale = scale;
}

void FXParticle::ResetHistory()
{
    // With older and current values equal, interpolation gives the same result for any factor
    // until the next change.
    m_prevPosition = m_renderPosition = m_stepPosition = m_position;
    m_prevFacing = m_renderFacing = m_stepFacing = m_facing;
    m_prevScale = m_renderScale = m_stepScale = m_scale;
}

void FXParticle::StoreRenderPrevious()
{
    // Meant to follow Update, which takes the snapshot; called without a new step, it just stores
    // the same start again.
    m_renderPosition = m_stepPosition;
    m_renderFacing = m_stepFacing;
    m_renderScale = m_stepScale;
}
