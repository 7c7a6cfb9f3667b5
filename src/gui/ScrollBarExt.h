// ScrollBarExt (type 7, "scrollbar_ext"): an integer position in [min, max] plus a fraction
// in [-0.5, 0.5), shown by a thumb sliding along a straight track, with optional step buttons
// and a row of pips; every change is reported through the change signal.
#pragma once

#include "gui/DragExt.h"
#include "gui/WidgetExt.h"
#include "util/Signal.h"
#include "util/WeakHandle.h"

#include <functional>
#include <memory>
#include <string>

namespace Anim
{
class Animation;
}

class ScrollBarExt : public WidgetExtTempl<WET_ScrollBar>
{
public:
    explicit ScrollBarExt(Widget* owner);
    ~ScrollBarExt() override;

    // "range_start", "range_end", "start_point", "end_point", "up_button", "down_button",
    // "scroller_offset", "scroller", "pip_anim", "force_hidden", "pip_spacing".
    bool Load(LuaTable& table) override;
    void Render(const Vector2& position) override;
    // Moves the thumb to the position unless it is being dragged.
    void Update(float dt) override;

    // max := max (max, min); the position is clamped into the range; the signal fires on a
    // change.
    void SetRange(int min, int max);
    // The index clamped to the range; stored (and, with notify, reported) when it changed.
    void SetPosition(int index, float fraction, bool notify);
    void SetStep(int step) { m_step = step; }
    void StepForward();
    void StepBack();
    Util::Connection ConnectChanged(std::function<void(Widget*, int, float)> callback)
    {
        return m_changed.Connect(std::move(callback));
    }
    Widget* GetThumb() const { return m_thumb.Get(); }
    void LoadPipAnimation(const std::string& name);
    void UpdateThumbPosition();

    int GetMin() const { return m_min; }
    int GetMax() const { return m_max; }
    int GetPosition() const { return m_position; }
    float GetFraction() const { return m_fraction; }
    const Vector2& GetTrackStart() const { return m_start; }
    const Vector2& GetTrackEnd() const { return m_end; }
    const Vector2& GetThumbOffset() const { return m_thumbOffset; }
    // Position and fraction from a thumb position inside the track (the drag handler).
    void SetFromThumb(const Vector2& thumbPosition);
    // The track's ends in the widget's units, the thumb offset added.
    void GetTrack(Vector2* start, Vector2* end) const;

private:
    void Step(int delta);

    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    float m_fraction = 0.0f;
    int m_step = 0;
    Vector2 m_start{0.5f, 0.0f};
    Vector2 m_end{0.5f, 1.0f};
    Vector2 m_thumbOffset{0.0f, 0.0f};
    Util::WeakHandle<Widget> m_upButton;
    Util::WeakHandle<Widget> m_downButton;
    Util::WeakHandle<Widget> m_thumb;
    Util::Signal<Widget*, int, float> m_changed;
    std::unique_ptr<Anim::Animation> m_pips;
    bool m_forceHidden = false;
    float m_pipSpacing = 0.0f;
};

// Moves a scroll bar's thumb inside its track and sets the scroll position from it.
class ScrollBarDragHandler : public DragExt::DragHandler
{
public:
    explicit ScrollBarDragHandler(ScrollBarExt* scrollBar);
    void OnDrag(Vector2* position, float dx, float dy, float cursorX, float cursorY) override;
    void OnDragStart(const Vector2* cursor, const Vector2* widgetPosition) override;
    void OnDragEnd(Vector2*) override {}

private:
    Vector2 m_cursorStart{0.0f, 0.0f};
    Vector2 m_thumbStart{0.0f, 0.0f};
    Vector2 m_thumbOffset;
    ScrollBarExt* m_scrollBar;
};
