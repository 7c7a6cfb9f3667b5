// The button extension: hover growth, click squash, wobble, activation and flicks.
#include "gui/ButtonExt.h"

#include "gui/AnimExt.h"
#include "gui/GUIScreen.h"
#include "gui/ObjectExt.h"
#include "gui/ParentExt.h"
#include "gui/SoundExt.h"
#include "gui/SpriteExt.h"
#include "gui/TextExt.h"
#include "math/Fixed.h"
#include "object/Object.h"
#include "script/LuaTable.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns input events into button activations and animates the owner's scale in response. OnEvent
// tracks hover and presses and passes them to Activate, or to OnFlickEvent in flick mode; both end
// in Fire, which runs the callback and starts the click timers. Update turns those timers and the
// hover state into one scale per frame, and SetScale hands it to the animation, text and picture
// extensions on the same widget. An activation that waits for an object's motion keeps
// m_activationPending set until Fire runs, which blocks further presses meanwhile.
constexpr float kTwoPi = 6.28318530717958647692f;

float Dot(const Vector2& a, const Vector2& b)
{
    return a.x * b.x + a.y * b.y;
}

float Length(const Vector2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

Vector2 Unit(const Vector2& v)
{
    const float l = Length(v);
    // A zero vector stays zero, so its dot product with anything is 0 and fails the direction
    // tests in OnFlickEvent.
    return l > 0.0f ? Vector2(v.x / l, v.y / l) : Vector2(0.0f, 0.0f);
}

// a / b, or 0 for a zero length of time.
float Ratio(float a, float b)
{
    return b != 0.0f ? a / b : 0.0f;
}
} // namespace

bool ButtonExt::Load(LuaTable& table)
{
    table.GetFloat("over_growth", &m_overGrowth);
    table.GetFloat("under_growth", &m_underGrowth);
    table.GetFloat("additional_scale", &m_additionalScale);
    table.GetFloat("click_down_time", &m_clickDownTime);
    table.GetFloat("click_up_time", &m_clickUpTime);
    table.GetFloat("wobble_period", &m_wobblePeriod);
    table.GetBool("autofocusing", &m_autofocusing);
    table.GetBool("activate_on_up", &m_activateOnUp);
    table.GetBool("wait_for_motion", &m_waitForMotion);
    return true;
}

// The indices used here are 0 for the cursor entering, 1 for it leaving and 2 for a press; without
// a SoundExt nothing plays.
void ButtonExt::PlaySound(int index)
{
    if (SoundExt* sound = m_owner->GetExt<SoundExt>())
        sound->Play(index);
}

void ButtonExt::SetScale(float scale)
{
    m_currentScale = scale;
    if (AnimExt* anim = m_owner->GetExt<AnimExt>())
    {
        anim->SetScale(Vector2(scale, scale));
        // Clicked wins over hovered. An animation with too few frames keeps the frame it has.
        const unsigned frame = m_clicked ? 2u : m_hovered ? 1u : 0u;
        if (frame < anim->GetFrameCount())
            anim->SetCurrentFrame(frame);
    }
    // A text and a picture grow from the size they are laid out at, which is the rest scale's.
    const float rest = GetRestScale();
    // With a rest scale of 0.8 and a scale of 1.0, text and picture grow by 1.25.
    const float growth = rest != 0.0f ? scale / rest : scale;
    if (TextExt* text = m_owner->GetExt<TextExt>())
        text->SetScale(Vector2(growth, growth));
    if (SpriteExt* sprite = m_owner->GetExt<SpriteExt>())
        sprite->SetGrowth(growth);
}

void ButtonExt::Reset()
{
    // The grow timer runs backwards: m_growTime means fully at rest, 0 means fully grown.
    m_growTimer = m_growTime;
    m_pressed = m_clicked = m_hovered = false;
    SetScale(GetRestScale());
}

void ButtonExt::ShowHovered()
{
    // m_hovered is left as it is; while it is false, the next Update starts shrinking the button
    // again.
    m_clicked = false;
    m_growTimer = 0.0f;
    // The model's hovered scale: g = over growth gives s = 1, times the additional scale.
    SetScale(std::max(m_additionalScale, 0.001f));
}

void ButtonExt::PlayRelease()
{
    // Sets the state at the end of the squash: with the down timer at zero, Update goes straight
    // to the spring-back. The scale is what Update computes for g = under growth.
    m_clicked = true;
    m_clickDownTimer = 0.0f;
    m_clickUpTimer = m_clickUpTime;
    SetScale(std::max((m_underGrowth + 1.0f - m_overGrowth) * m_additionalScale, 0.001f));
}

void ButtonExt::SetDragVector(const Vector2& v)
{
    m_flickVector = v;
    const float length = Length(v);
    // A zero vector turns flick mode off, and OnEvent handles ordinary presses again.
    m_flickMode = length != 0.0f;
    if (m_flickMode)
        m_flickDirection = Vector2(v.x / length, v.y / length);
}

void ButtonExt::ActivateLeft()
{
    Fire(m_click);
}

void ButtonExt::ActivateRight()
{
    Fire(m_rightClick);
}

void ButtonExt::Fire(const Callback& button)
{
    // A deferred activation of a widget disabled or hidden meanwhile ends here, and the button
    // takes presses again.
    if (m_owner->HasFlag(WF_Disabled | WF_Hidden))
    {
        m_activationPending = false;
        return;
    }
    // The capture is taken before the callback runs and is given back in OnEvent on
    // UIE_RegainFocus.
    if (m_autofocusing)
        if (GUIScreen* screen = GetScreen())
            screen->PushCapture(m_owner);
    // A copy: the callback may replace the button's own.
    if (Callback callback = button)
        callback(m_owner);
    // Members are written after the callback, so the callback must not destroy this button. The
    // pending flag is cleared only now, so a press arriving through Activate during the callback
    // is swallowed.
    m_clickDownTimer = m_clickDownTime;
    m_activationPending = false;
    m_clicked = true;
    m_clickUpTimer = m_clickUpTime;
}

bool ButtonExt::Activate(int button)
{
    if (button != 1 && button != 2)
        return false;
    // Reported as handled, but a second press does not queue a second activation.
    if (m_activationPending)
        return true;
    const Callback& callback = button == 1 ? m_click : m_rightClick;
    // A button without a callback still clicks audibly and consumes the press, but is not
    // squashed, since Fire never runs.
    if (!callback)
    {
        PlaySound(2);
        return true;
    }
    // Set before either path below, because the deferred one returns with the callback still to
    // come.
    m_activationPending = true;
    ObjectExt* object = m_owner->GetExt<ObjectExt>();
    if (m_waitForMotion && object && object->GetObject() && object->GetObject()->GetUpdate())
    {
        // The callback waits for the shown object's current animation; the object extension
        // lives on this widget, so it never outlives this button.
        if (button == 1)
            object->ConnectMotionFinished([this](const char*) { ActivateLeft(); });
        else
            object->ConnectMotionFinished([this](const char*) { ActivateRight(); });
    }
    else if (button == 1)
        ActivateLeft();
    else
        ActivateRight();
    PlaySound(2);
    return true;
}

bool ButtonExt::OnFlickEvent(const UIEvent& event)
{
    switch (event.type)
    {
    case UIE_DragStart:
        // Falls through so that movement carried by the start event already counts.
        m_flickTracking = true;
        m_flickAccumulated = Vector2(0.0f, 0.0f);
        [[fallthrough]];
    case UIE_DragUpdate:
    {
        if (!m_flickTracking)
            return false;
        const Vector2 d(event.dx, event.dy);
        if (d.x == 0.0f && d.y == 0.0f)
            return false;
        // The point the cursor moved from: the current position minus this event's movement.
        const Vector2 from(float(event.input.x) - d.x, float(event.input.y) - d.y);
        const bool startsInside = m_owner->HitTest(from);
        Vector2 u;
        // The accumulated drag has three ways on: a first movement must start on the button, one
        // within 60 degrees of the sum (cosine above 0.5) is added, and any other starts over if
        // it began on the button. Otherwise the sum is cleared.
        if (m_flickAccumulated.x == 0.0f && m_flickAccumulated.y == 0.0f)
        {
            if (!startsInside)
                return false;
            m_flickAccumulated = d;
            u = Unit(d);
        }
        else if (Dot(Unit(d), Unit(m_flickAccumulated)) > 0.5f)
        {
            m_flickAccumulated += d;
            u = Unit(m_flickAccumulated);
        }
        else if (startsInside)
        {
            m_flickAccumulated = d;
            u = Unit(d);
        }
        else
        {
            m_flickAccumulated = Vector2(0.0f, 0.0f);
            return false;
        }
        const Fixed along(Dot(m_flickAccumulated, m_flickDirection));
        const Fixed vx(m_flickVector.x), vy(m_flickVector.y);
        // Squaring loses the sign of along, so the direction test is needed to reject a drag the
        // opposite way. For a flick vector of (100, 0), a drag of (60, 10) falls short with 3600
        // against 10000; a further (45, 0) makes along 105 and fires.
        if (Dot(u, m_flickDirection) > 0.5f && along * along >= vx * vx + vy * vy)
        {
            // One drag fires at most once; tracking resumes with the next UIE_DragStart.
            m_flickTracking = false;
            const UIEvent flick(UIE_Flick, event.input, m_owner);
            // Ancestors are offered the flick from the nearest outwards until one handles it; the
            // activation follows either way.
            for (Widget* w = m_owner->GetParent(); w; w = w->GetParent())
                if (w->HandleEvent(flick))
                    break;
            ActivateLeft();
            return true;
        }
        return false;
    }
    case UIE_DragEnd:
    case UIE_Drop:
        m_flickTracking = false;
        return false;
    default:
        return false;
    }
}

bool ButtonExt::OnEvent(const UIEvent& event)
{
    GUIScreen* screen = GetScreen();
    // Hover state, its sounds and the reset are handled here only for widgets without an
    // ObjectExt.
    if (!m_owner->GetExt<ObjectExt>())
    {
        switch (event.type)
        {
        case UIE_CursorEnter:
            // The state check keeps a repeated enter event from playing the sound twice.
            if (!m_hovered)
            {
                m_hovered = true;
                PlaySound(0);
            }
            break;
        case UIE_CursorLeave:
            if (m_hovered)
            {
                m_hovered = false;
                PlaySound(1);
            }
            break;
        case UIE_RegainFocus:
            // The cursor may have moved elsewhere while another widget had the focus, so a stale
            // hover is dropped without the leave sound.
            if (m_hovered && screen && screen->GetHover() != m_owner)
                m_hovered = false;
            break;
        case UIE_Reset:
            Reset();
            break;
        default:
            break;
        }
    }
    if (m_flickMode)
        return OnFlickEvent(event);

    if (event.type == UIE_RegainFocus)
    {
        if (m_autofocusing && screen)
            screen->RemoveCapture(m_owner);
        return true;
    }
    if (event.type == UIE_Reset)
        m_activationPending = false;
    // Disarms before the input type is examined, so a button-up carried by the same drop event
    // does not activate.
    if (event.type == UIE_Drop && m_activateOnUp)
        m_pressed = false;
    const int t = event.input.type;
    if (m_activateOnUp)
    {
        if (t == IET_ButtonDown)
        {
            m_pressed = true;
            return true;
        }
        // A release counts only after a press that this button received itself.
        if (t != IET_ButtonUp || !m_pressed)
            return false;
        m_pressed = false;
    }
    else if (t != IET_ButtonDown)
        return false;
    return Activate(event.input.button);
}

void ButtonExt::Update(float dt)
{
    const float o = m_overGrowth, u = m_underGrowth, a = m_additionalScale;
    GUIScreen* screen = GetScreen();
    float g;
    if (m_clicked)
    {
        if (m_clickDownTimer > 0.0f)
        {
            m_clickDownTimer = std::max(0.0f, m_clickDownTimer - dt);
            // Runs from over growth down to under growth: with o = 1.1 and u = 0.9, half the time
            // left gives 1.0.
            g = Ratio(m_clickDownTimer, m_clickDownTime) * (o - u) + u;
        }
        else if (m_clickUpTimer > 0.0f)
        {
            // A dialog the click opened holds the button squashed until it closes, unless the
            // button lies inside that dialog. Held by whichever dialog is on top when the
            // spring-back is due: once none is, it springs back.
            Widget* modal = screen ? screen->GetTopModal() : nullptr;
            // The timers being equal means the spring-back has not begun; Fire and PlayRelease
            // assign the exact value, so comparing floats works. Once it has moved, a new dialog
            // no longer stops it.
            if (modal && m_clickUpTimer == m_clickUpTime)
            {
                // Returning here skips SetScale, so the squashed size stays, and the wobble timer
                // stands still as well.
                if (modal == m_heldModal.Get())
                    return;
                if (!Widget::IsDescendantOf(m_owner, modal))
                {
                    m_heldModal = modal->GetHandle();
                    return;
                }
            }
            else
                m_heldModal.Reset();
            m_clickUpTimer = std::max(0.0f, m_clickUpTimer - dt);
            g = Ratio(m_clickUpTimer, m_clickUpTime) * (u - o) + o;
        }
        else
        {
            m_clicked = false;
            // Ends fully grown, matching g = o; if the cursor has left, the next updates shrink
            // the button from there without a jump.
            m_growTimer = 0.0f;
            g = o;
            if (!m_autofocusing)
                m_hovered = !m_owner->HasFlag(WF_Disabled | WF_Hidden) && screen &&
                            screen->GetHover() == m_owner;
        }
    }
    else
    {
        // Hovering counts down towards fully grown and leaving counts up, so reversing midway
        // continues from the current size.
        m_growTimer += m_hovered ? -dt : dt;
        m_growTimer = std::clamp(m_growTimer, 0.0f, m_growTime);
        g = (1.0f - Ratio(m_growTimer, m_growTime)) * (o - 1.0f) + 1.0f;
    }
    // Shifts the range so that the hovered size is 1: with o = 1.1 and u = 0.9, rest gives 0.9,
    // hovered 1.0 and squashed 0.8.
    float s = g - (o - 1.0f);
    // Swings by 10 percent either way; a quarter of the period in, the factor is 1.1. Hovering
    // suspends it, but the timer runs on.
    if (m_wobblePeriod > 0.0f && !m_hovered)
        s *= std::sin(m_wobbleTimer / m_wobblePeriod * kTwoPi) * 0.1f + 1.0f;
    m_wobbleTimer += dt;
    const float scale = a * s;
    // Kept above zero because AnimExt reads a scale of (0, 0) as unset and would draw at its
    // additional scale.
    SetScale(scale > 0.0f ? scale : 0.001f);
}
