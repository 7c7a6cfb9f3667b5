// The scroll bar extension: range, position, thumb, step buttons and pips.
#include "gui/ScrollBarExt.h"

#include "animation/Animation.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/RenderMath.h"
#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "gui/LuaRead.h"
#include "gui/ParentExt.h"
#include "script/LuaTable.h"

#include <algorithm>
#include <cmath>

// Maps an integer position plus a fraction onto a track between two points of the owner widget,
// and back. Step buttons, SetRange, SetPosition and thumb drags change the position, and a change
// is reported through m_changed, except when SetPosition is told not to notify. Update moves the
// thumb to match the position unless it is being dragged; during a drag ScrollBarDragHandler
// places the thumb and SetFromThumb derives the position from it. Render draws one pip for each
// position.
ScrollBarExt::ScrollBarExt(Widget* owner) : WidgetExtTempl(owner) {}
ScrollBarExt::~ScrollBarExt() = default;

namespace
{
// Track end points are fractions of the owner's size, so this keeps them within its width and
// height before the thumb offset is added.
Vector2 Clamp01(const Vector2& v)
{
    return Vector2(std::clamp(v.x, 0.0f, 1.0f), std::clamp(v.y, 0.0f, 1.0f));
}
} // namespace

bool ScrollBarExt::Load(LuaTable& table)
{
    table.GetInt("range_start", &m_min);
    table.GetInt("range_end", &m_max);
    if (gui::ReadVector(table, "start_point", m_start))
        m_start = Clamp01(m_start);
    if (gui::ReadVector(table, "end_point", m_end))
        m_end = Clamp01(m_end);
    const ParentExt* parent = m_owner->GetExt<ParentExt>();
    std::string name;
    if (parent && table.GetString("up_button", &name))
        if (Widget* w = FindWidgetInList(parent->GetChildren(), name))
            if (ButtonExt* button = w->GetExt<ButtonExt>())
            {
                m_upButton = w->GetHandle();
                // The up button raises the position and the down button lowers it.
                button->SetClickCallback([this](Widget*) { StepForward(); });
            }
    if (parent && table.GetString("down_button", &name))
        if (Widget* w = FindWidgetInList(parent->GetChildren(), name))
            if (ButtonExt* button = w->GetExt<ButtonExt>())
            {
                m_downButton = w->GetHandle();
                button->SetClickCallback([this](Widget*) { StepBack(); });
            }
    // The offset has to be read before the scroller, because UpdateThumbPosition below already
    // places the thumb with it.
    gui::ReadVector(table, "scroller_offset", m_thumbOffset);
    if (parent && table.GetString("scroller", &name))
        if (Widget* w = FindWidgetInList(parent->GetChildren(), name))
            if (DragExt* drag = w->GetExt<DragExt>())
            {
                m_thumb = w->GetHandle();
                drag->SetHandler(std::make_unique<ScrollBarDragHandler>(this));
                UpdateThumbPosition();
            }
    if (table.GetString("pip_anim", &name))
        LoadPipAnimation(name);
    if (table.GetBool("force_hidden", &m_forceHidden) && m_forceHidden)
    {
        m_owner->AddFlags(WF_Disabled);
        // Pieces the layout did not name have empty handles and are skipped.
        for (const auto* handle : {&m_thumb, &m_upButton, &m_downButton})
            if (Widget* w = handle->Get())
                w->AddFlags(WF_Hidden | WF_Disabled);
    }
    float spacing = 0.0f;
    if (table.GetFloat("pip_spacing", &spacing))
        m_pipSpacing = spacing / 2.0f;
    return true;
}

void ScrollBarExt::LoadPipAnimation(const std::string& name)
{
    m_pips = std::make_unique<Anim::Animation>("DATA:Animations/" + name);
}

// A max below min gives a range of the single position min. Listeners hear of it only if the
// position had to move: at 8 in 0 to 10, a new range of 0 to 5 moves it to 5 and emits.
void ScrollBarExt::SetRange(int min, int max)
{
    m_min = min;
    m_max = std::max(max, min);
    const int position = std::clamp(m_position, m_min, m_max);
    if (position != m_position)
    {
        m_position = position;
        GUIScreen::Guard guard(GetScreen());
        m_changed.Emit(m_owner, m_position, m_fraction);
    }
}

// The index is clamped before the comparison, so asking for a place beyond the end while already
// there, with the same fraction, does nothing. The thumb follows at the next Update.
void ScrollBarExt::SetPosition(int index, float fraction, bool notify)
{
    index = std::clamp(index, m_min, m_max);
    if (index == m_position && fraction == m_fraction)
        return;
    m_position = index;
    m_fraction = fraction;
    if (notify)
    {
        GUIScreen::Guard guard(GetScreen());
        m_changed.Emit(m_owner, m_position, m_fraction);
    }
}

void ScrollBarExt::Step(int delta)
{
    // A step that would pass an end stops on it, and a step from the end outwards emits nothing.
    const int position = std::clamp(m_position + delta, m_min, m_max);
    if (position == m_position)
        return;
    m_position = position;
    GUIScreen::Guard guard(GetScreen());
    m_changed.Emit(m_owner, m_position, m_fraction);
}

void ScrollBarExt::StepForward()
{
    Step(m_step);
}

void ScrollBarExt::StepBack()
{
    Step(-m_step);
}

// Gives the thumb's positions at both ends of the track, offset included. For a width of 200, a
// start of 0.1, an end of 0.9 and an offset of 5, x runs from 25 to 185.
void ScrollBarExt::GetTrack(Vector2* start, Vector2* end) const
{
    const float w = m_owner->GetWidth(), h = m_owner->GetHeight();
    *start = Vector2(m_start.x * w, m_start.y * h) + m_thumbOffset;
    *end = Vector2(m_end.x * w, m_end.y * h) + m_thumbOffset;
}

void ScrollBarExt::UpdateThumbPosition()
{
    Widget* thumb = m_thumb.Get();
    if (!thumb)
        return;
    // Measured from min, as the drag measures it, so the thumb does not jump when min is
    // not 0; a range of one position keeps it at the start.
    float c = 0.0f;
    // Position 15 in a range of 10 to 20 with fraction 0 gives c = 0.5. The clamp is needed
    // because SetFromThumb can leave a negative fraction, which at min would put the thumb before
    // the start.
    if (m_max != m_min)
        c = std::clamp((float(m_position - m_min) + m_fraction) / float(m_max - m_min), 0.0f, 1.0f);
    const float w = m_owner->GetWidth(), h = m_owner->GetHeight();
    thumb->SetPosition(
        Vector2((m_end.x * w - m_start.x * w) * c + m_thumbOffset.x + m_start.x * w,
                (m_end.y * h - m_start.y * h) * c + m_thumbOffset.y + m_start.y * h));
}

void ScrollBarExt::Update(float)
{
    const Widget* thumb = m_thumb.Get();
    const DragExt* drag = thumb ? thumb->GetExt<DragExt>() : nullptr;
    // During a drag the thumb belongs to the drag handler; moving it here as well would compete
    // with the cursor.
    if (!drag || !drag->IsDragging())
        UpdateThumbPosition();
}

// Projects the thumb onto the track as f, 0 at the start and 1 at the end, and splits it into the
// nearest position and a signed remainder. In a range of 0 to 10, f = 0.37 gives g = 3.7 + 0.5 =
// 4.2, so position 4 and fraction 0.2 - 0.5 = -0.3, which together make 3.7 again. A range of one
// position gives min and fraction 0.
void ScrollBarExt::SetFromThumb(const Vector2& p)
{
    Vector2 s, e;
    GetTrack(&s, &e);
    const Vector2 d = e - s;
    const float length2 = d.x * d.x + d.y * d.y;
    // Equal end points make a track of no length: its only place is the start.
    const float f = length2 > 0.0f ? ((p.x - s.x) * d.x + (p.y - s.y) * d.y) / length2 : 0.0f;
    const float range = float(m_max - m_min);
    const float g =
        m_max != m_min ? range * (f + 0.5f / range) + float(m_min) : float(m_min) + 0.5f;
    const int position = std::clamp(int(g), m_min, m_max);
    const float fraction = (g - std::floor(g)) - 0.5f;
    if (position == m_position && fraction == m_fraction)
        return;
    m_position = position;
    m_fraction = fraction;
    GUIScreen::Guard guard(GetScreen());
    m_changed.Emit(m_owner, m_position, m_fraction);
}

void ScrollBarExt::Render(const Vector2& r)
{
    // A force-hidden bar still draws its pips when a pip spacing is set.
    if (!m_pips || (m_forceHidden && m_pipSpacing == 0.0f))
        return;
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    const SpritePtr sprite = m_pips->GetCurrentSprite();
    if (!graphics || !sprite)
        return;
    const float w = m_owner->GetWidth(), h = m_owner->GetHeight();
    const Vector2 s(m_start.x * w, m_start.y * h), e(m_end.x * w, m_end.y * h);
    const int n = m_max - m_min + 1;
    for (int i = 0; i < n; ++i)
    {
        const float t = m_max != m_min ? float(i) / float(m_max - m_min) : 0.0f;
        Vector2 centre;
        float scale = 1.0f;
        // Without a spacing the pips spread over the whole track; with one they are grouped around
        // its middle.
        if (m_pipSpacing == 0.0f)
            centre = r + m_thumbOffset + s * (1.0f - t) + e * t;
        else
        {
            const Vector2 mid = (s + e) * 0.5f;
            const Vector2 d = e - s;
            const float length = std::sqrt(d.x * d.x + d.y * d.y);
            const Vector2 u = length > 0.0f ? d * (1.0f / length) : Vector2(0.0f, 0.0f);
            const Vector2 from = mid - u * (float(n) * m_pipSpacing);
            const Vector2 to = mid + u * (float(n) * m_pipSpacing);
            centre = r + m_thumbOffset + from * (1.0f - t) + to * t;
            // j is the distance from this pip to the current place, so the current pip is largest.
            // At fraction 0 it has scale 1 and its neighbours the minimum 0.6; at fraction 0.5 it
            // and the next one both have 0.75.
            const float j = float(m_position - m_min - i) + m_fraction;
            scale = std::max(0.6f, 1.0f - j * j);
        }
        graphics->DrawSpriteDirected(centre, *sprite, Vector2(1.0f, 0.0f), Vector2(scale, scale),
                                     1.0f, false, gfx::White());
    }
}

ScrollBarDragHandler::ScrollBarDragHandler(ScrollBarExt* scrollBar)
    : m_thumbOffset(scrollBar->GetThumbOffset()), m_scrollBar(scrollBar)
{
}

// Both starting points are kept so that OnDrag can move the thumb by the cursor's travel, and the
// thumb does not jump to the cursor when grabbed off-centre.
void ScrollBarDragHandler::OnDragStart(const Vector2* cursor, const Vector2* widgetPosition)
{
    m_cursorStart = *cursor;
    m_thumbStart = *widgetPosition;
}

void ScrollBarDragHandler::OnDrag(Vector2* position, float, float, float cursorX, float cursorY)
{
    Vector2 s, e;
    m_scrollBar->GetTrack(&s, &e);
    // A thumb grabbed at x 40 with the cursor at 100 goes to 70 when the cursor reaches 130.
    Vector2 p = m_thumbStart + (Vector2(cursorX, cursorY) - m_cursorStart);
    // Each axis is limited on its own; on a horizontal track s.y equals e.y, which pins the thumb
    // to the line.
    p.x = std::min(std::max(p.x, s.x), e.x);
    p.y = std::min(std::max(p.y, s.y), e.y);
    *position = p;
    // The limited point is passed on, so the position reported matches where the thumb is put.
    m_scrollBar->SetFromThumb(p);
}
