// TooltipExt (type 13, "tooltip_ext"): a small widget tree shown next to its widget once the
// cursor rested on it for a delay, on a nine-slice frame, kept inside the 1024 x 768 screen.
#pragma once

#include "gui/WidgetExt.h"
#include "math/Colour.h"

#include <memory>
#include <string>

namespace Anim
{
class Animation;
}

class TooltipExt : public WidgetExtTempl<WET_Tooltip>
{
public:
    // The frame every tooltip is drawn on.
    static constexpr const char* kFramePath = "DATA:animations/gui/tooltip/tooltip_9slice.anim";

    explicit TooltipExt(Widget* owner);
    ~TooltipExt() override;

    // "widget" (the tip's widget table), "colour" {r, g, b, alpha}, "padding" {x, y},
    // "offset" {x, y}, "delay" (s).
    bool Load(LuaTable& table) override;
    void ReloadResources() override;
    void ReleaseResources() override;
    // Counts the delay down while the widget is hovered (or a subject is set) and no mouse
    // button is down.
    void Update(float dt) override;
    // Draws the frame and the tip at position + offset, moved inside the screen. The screen
    // calls it for its hover widget after everything else.
    virtual void RenderTip(const Vector2& position);

    // Code that shows the tooltip for something of its own (a hovered item); a new subject
    // restarts the delay. Only compared, never dereferenced.
    void SetTarget(const void* subject);
    const void* GetTarget() const { return m_subject; }
    // A disabled tooltip never shows (a locked toolbar item).
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    const Vector2& GetOffset() const { return m_offset; }
    void SetOffset(const Vector2& offset) { m_offset = offset; }
    bool IsShown() const { return m_enabled && m_timer == 0.0f && m_tip; }
    // Sets the tip's child `name` (at any depth) to the text, hidden when it is empty. A text
    // with the wrap option is first given `wrapWidth` (when above 0) and height 1, so it wraps
    // to that width. False when the tip has no such text.
    bool SetTipText(const char* name, const std::string& text, float wrapWidth);
    // Measures the tip again (after its texts changed).
    void MeasureTip();
    float GetTimer() const { return m_timer; }
    Widget* GetTipWidget() const { return m_tip.get(); }
    // The frame rectangle RenderTip draws for a position, after the clamp (tests).
    void GetFrameRect(const Vector2& position, Vector2* topLeft, Vector2* bottomRight,
                      Vector2* tipPosition) const;

private:
    std::unique_ptr<Widget> m_tip;
    std::unique_ptr<Anim::Animation> m_frame;
    Colour m_colour{255, 255, 255, 255};
    Vector2 m_margin{0.0f, 0.0f};
    Vector2 m_offset{0.0f, 0.0f};
    float m_timer = -1.0f;
    float m_delay = 0.0f;
    const void* m_subject = nullptr;
    bool m_enabled = true;
};
