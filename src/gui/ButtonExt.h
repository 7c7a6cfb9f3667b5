// ButtonExt (type 1, "button_ext"): a button that grows while hovered, squashes and springs
// back when clicked, may wobble at rest, plays its widget's sounds and runs a callback per
// mouse button; optionally on release, with the input capture, after an object's animation,
// or on a flick gesture.
#pragma once

#include "gui/WidgetExt.h"
#include "util/WeakHandle.h"

#include <functional>

class ButtonExt : public WidgetExtTempl<WET_Button>
{
public:
    using Callback = std::function<void(Widget*)>;

    explicit ButtonExt(Widget* owner) : WidgetExtTempl(owner) {}

    bool OnEvent(const UIEvent& event) override;
    // "over_growth", "under_growth", "additional_scale", "click_down_time", "click_up_time",
    // "wobble_period" (numbers), "autofocusing", "activate_on_up", "wait_for_motion".
    bool Load(LuaTable& table) override;
    void Update(float dt) override;

    void SetClickCallback(Callback callback) { m_click = std::move(callback); }
    void SetRightClickCallback(Callback callback) { m_rightClick = std::move(callback); }
    bool IsHighlighted() const { return m_highlighted; }
    void SetHighlighted(bool on) { m_highlighted = on; }
    bool IsClickAnimating() const
    {
        return m_clicked && (m_clickDownTimer > 0.0f || m_clickUpTimer > 0.0f);
    }
    void SetAdditionalScale(float scale) { m_additionalScale = scale; }
    float GetAdditionalScale() const { return m_additionalScale; }
    // (2 - over growth) x additional scale: the scale at rest.
    float GetRestScale() const { return (2.0f - m_overGrowth) * m_additionalScale; }

    // Back to rest: not hovered, pressed nor clicked; the rest scale.
    void Reset();
    // Fully grown at once (the hovered scale, additional scale).
    void ShowHovered();
    // Squashed at once; the spring-back runs in Update.
    void PlayRelease();
    // A flick vector of non-zero length turns flick mode on: the button then fires on a drag
    // along it instead of a click.
    void SetDragVector(const Vector2& v);
    // Runs the callback of that button (nothing while the widget is disabled or hidden), then
    // starts the click animation.
    void ActivateLeft();
    void ActivateRight();
    // The scale the model shows now, before the additional scale and wobble (tests).
    void SetScale(float scale);
    bool IsHovered() const { return m_hovered; }
    bool IsActivationPending() const { return m_activationPending; }
    float GetCurrentScale() const { return m_currentScale; }
    bool IsFlickMode() const { return m_flickMode; }

private:
    bool OnFlickEvent(const UIEvent& event);
    bool Activate(int button);
    // Runs that button's callback and starts the click animation (ActivateLeft, ActivateRight).
    void Fire(const Callback& button);
    void PlaySound(int index);

    Util::WeakHandle<Widget> m_heldModal; // the dialog on top that holds the click's spring-back
    bool m_hovered = false;
    bool m_clicked = false;
    float m_growTime = 0.1f;
    float m_growTimer = 0.1f;
    float m_overGrowth = 1.1f;
    float m_additionalScale = 1.0f;
    float m_wobbleTimer = 0.0f;
    float m_wobblePeriod = 0.0f;
    float m_clickDownTime = 0.1f;
    float m_clickDownTimer = 0.0f;
    float m_clickUpTime = 0.15f;
    float m_clickUpTimer = 0.0f;
    float m_underGrowth = 0.8f;
    bool m_pressed = false;
    bool m_activateOnUp = false;
    bool m_flickMode = false;
    bool m_flickTracking = false;
    Vector2 m_flickVector{0.0f, 0.0f};
    Vector2 m_flickDirection{0.0f, 0.0f};
    Vector2 m_flickAccumulated{0.0f, 0.0f};
    bool m_autofocusing = false;
    bool m_activationPending = false;
    bool m_highlighted = true;
    bool m_waitForMotion = false;
    Callback m_click;
    Callback m_rightClick;
    float m_currentScale = 1.0f;
};
