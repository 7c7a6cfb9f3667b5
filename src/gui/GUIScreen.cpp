// GUI screens: loading, the update queues, input dispatch, capture, fade and drawing.
#include "gui/GUIScreen.h"

#include "graphicsengine/GraphicsEngine.h"
#include "gui/InputManager.h"
#include "gui/LuaRead.h"
#include "gui/MessageBoxDialog.h"
#include "gui/ModalExt.h"
#include "gui/ParentExt.h"
#include "gui/TooltipExt.h"
#include "gui/WidgetListSearch.h"
#include "script/ScriptInclude.h"
#include "util/Filepath.h"
#include "util/Log.h"

#include <algorithm>
#include <cmath>

namespace
{
// Runs one screen of widgets: a Lua layout is executed and measured, its root widgets are built,
// and the screen then updates, draws and feeds them input. HandleInput finds the widget under the
// cursor and names the event; Dispatch calls the listeners, then climbs the parent chain within
// the current capture. Additions, removals and reordering are queued and take effect in Update.
// Removed widgets wait in a graveyard until the m_busy count falls to zero, so a handler may
// remove even its own widget while it runs.
struct WidgetCount
{
    size_t widgets = 0;
    bool tooDeep = false;
};

// The widgets the array `key` of the current table describes, their children ("parent_ext"
// "children") counted too, as Widget::Load would make them: the walk stops once past `limit`
// or deeper than the screen's nesting bound, so it costs no more than the bound.
WidgetCount CountWidgets(LuaTable& table, const char* key, size_t limit, int depth)
{
    WidgetCount count;
    if (!table.PushTable(key))
        return count;
    // The push comes last in the condition, so a loop ended by a bound leaves no table pushed.
    // With a limit of 3 the walk counts a fourth widget and stops, which shows the caller that the
    // limit was passed.
    for (int i = 1; count.widgets <= limit && !count.tooDeep && table.PushTable(i); ++i)
    {
        ++count.widgets;
        if (table.PushTable("parent_ext"))
        {
            // Roots are at depth 1. A widget at the deepest allowed level is refused for having a
            // "parent_ext" table, even one without children.
            if (depth >= GUIScreen::kMaxWidgetDepth)
                count.tooDeep = true;
            else
            {
                // Children get what is left: with a limit of 10 and 4 counted they get 6, so a
                // seventh brings the total to 11 and ends the loop. The min keeps the unsigned
                // subtraction from wrapping.
                const WidgetCount children = CountWidgets(
                    table, "children", limit - std::min(limit, count.widgets), depth + 1);
                count.widgets += children.widgets;
                count.tooDeep = children.tooDeep;
            }
            table.PopTable();
        }
        table.PopTable();
    }
    table.PopTable();
    return count;
}
} // namespace

// Scopes nest: only the outermost brings m_busy to zero on leaving and destroys what the graveyard
// collected, so widgets on the call stack outlive their own removal.
class GUIScreen::BusyScope
{
public:
    explicit BusyScope(GUIScreen& screen) : m_screen(screen) { ++m_screen.m_busy; }
    ~BusyScope()
    {
        if (--m_screen.m_busy == 0)
            m_screen.FlushGraveyard();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    GUIScreen& m_screen;
};

// Raises the same count as BusyScope, but through a weak handle, so a guard may outlive its
// screen. A null screen gives a guard that does nothing.
GUIScreen::Guard::Guard(GUIScreen* screen)
{
    if (screen)
    {
        m_screen = screen->GetHandle();
        ++screen->m_busy;
    }
}

GUIScreen::Guard::~Guard()
{
    GUIScreen* screen = m_screen.Get();
    if (screen && --screen->m_busy == 0)
        screen->FlushGraveyard();
}

GUIScreen::GUIScreen(SoundInterpreter* sound, const char* path) : m_sound(sound)
{
    m_lua.CreateState({});
    // A constructor has no result: a screen that fails to load is warned and stays empty, as
    // LoadScreen leaves it.
    if (path)
        (void)LoadScreen(path);
}

GUIScreen::~GUIScreen()
{
    FlushRemovals();
    Clear();
    // If something still holds the screen busy, Clear has left its widgets in the graveyard; they
    // are destroyed here, since no later scope could do it.
    m_busy = 0;
    FlushGraveyard();
    m_life.Kill();
}

void GUIScreen::FlushGraveyard()
{
    // Destructors may hand over more (a listener, a child): repeat until nothing is left.
    while (!m_graveyard.empty() || !m_objectGraveyard.empty())
    {
        // Each batch is swapped into a local list, so a destructor that buries something more adds
        // to the emptied member list and not to the one being destroyed.
        std::vector<std::shared_ptr<void>> objects;
        objects.swap(m_objectGraveyard);
        objects.clear();
        WidgetList widgets;
        widgets.swap(m_graveyard);
        widgets.clear();
    }
}

// Takes ownership; while the screen is busy, destruction waits for the last scope. The listener is
// not taken out of m_listeners here; an EditFilter does that itself when destroyed.
void GUIScreen::DisposeListener(std::unique_ptr<UIEventListener> listener)
{
    if (!listener)
        return;
    m_objectGraveyard.push_back(std::shared_ptr<UIEventListener>(std::move(listener)));
    if (m_busy == 0)
        FlushGraveyard();
}

void GUIScreen::SetScriptLimits(const Script::RunLimits& limits, size_t maxWidgets)
{
    m_lua.SetRunLimits(limits);
    m_maxWidgets = maxWidgets;
}

// On failure no widget has been made and those already on the screen stay. m_loadRefusal is set
// only when a bound was passed, so an ordinary script error leaves it empty.
bool GUIScreen::LoadScreen(const char* path, const char* basePath)
{
    m_loadRefusal.clear();
    if (!path)
        return false;
    m_lua.CreateState({});
    Script::OfferInclude(m_lua.GetState());
    // A bound met before this load belongs to the screen it replaces.
    (void)m_lua.TakeRunFault();
    // Both files run in one Lua state, the base first, so the screen's own file can use or replace
    // the globals of the base.
    for (const char* file : {basePath, path})
    {
        if (file && !m_lua.RunFile(Filepath::Path(file)))
        {
            if (const Script::RunFault fault = m_lua.TakeRunFault();
                fault != Script::RunFault::None)
                m_loadRefusal = Script::DescribeRunFault(fault);
            Warning("GUI: Failed to load screen '%s'", file);
            return false;
        }
    }
    // A bound met by code that caught its error still refuses the screen.
    if (const Script::RunFault fault = m_lua.TakeRunFault(); fault != Script::RunFault::None)
    {
        m_loadRefusal = Script::DescribeRunFault(fault);
        Warning("GUI: screen '%s' refused: it %s", path, m_loadRefusal.c_str());
        return false;
    }
    // Counted on the tables before anything is built, so a refused layout adds no widget.
    const WidgetCount count = CountWidgets(m_lua, "widgets", m_maxWidgets, 1);
    if (count.widgets > m_maxWidgets || count.tooDeep)
    {
        m_loadRefusal =
            count.tooDeep
                ? "nests its widgets deeper than " + std::to_string(kMaxWidgetDepth) + " levels"
                : "builds too many widgets (more than " + std::to_string(m_maxWidgets) + ")";
        Warning("GUI: screen '%s' refused: it %s", path, m_loadRefusal.c_str());
        return false;
    }
    bool bounds = false;
    if (m_lua.PushTable("miscellaneous"))
    {
        bounds = m_lua.GetFloat2("screen_bounds", &m_screenBounds.x, &m_screenBounds.y);
        m_lua.PopTable();
    }
    if (!bounds)
        Warning("GUI: no screen_bounds defined for '%s'.", path);
    gui::ForEachArrayTable(m_lua, "widgets",
                           [&](LuaTable& table)
                           {
                               auto widget = std::make_unique<Widget>(this);
                               if (widget->Load(table))
                                   AddWidget(std::move(widget));
                           });
    // The new widgets are still queued: the first Update moves them into m_roots after its own
    // widget loop, and the second is the first to update them, with no time passing.
    Update(0.0f);
    Update(0.0f);
    m_file = path;
    // The first file loaded makes the screen's message box, bound to its "MessageBox" layout
    // (the Creator loads its dialogs file first for it); a box without that layout shows nothing
    // and says so when asked to show a message.
    if (!m_messageBox)
        m_messageBox = std::make_unique<MessageBoxDialog>(this);
    return true;
}

// Widgets go to the graveyard, so a widget's own handler may clear the screen. Listeners are
// unregistered, not deleted.
void GUIScreen::Clear()
{
    BusyScope busy(*this);
    m_dragging = false;
    // A full timer makes the next press an ordinary one, not the second half of a double click.
    m_doubleClickTimer = kDoubleClickTime;
    m_captures.clear();
    m_hover.Reset();
    m_pressed.Reset();
    // The message box goes first (its widgets still exist when it lets them go); a box whose
    // own handler cleared the screen waits until that handler returns.
    if (m_messageBox)
        m_objectGraveyard.push_back(std::shared_ptr<MessageBoxDialog>(std::move(m_messageBox)));
    for (auto* list : {&m_roots, &m_pendingAdditions, &m_pendingDeletes})
    {
        for (auto& widget : *list)
            m_graveyard.push_back(std::move(widget));
        list->clear();
    }
    m_pendingRemovals.clear();
    m_pendingToFront.clear();
    m_listeners.clear();
    m_enabled = true;
    m_file.clear();
    m_lua.CreateState({});
}

// The order matters: roots update, removals leave m_roots, reordering is applied, and new widgets
// join last, at the back, to get their first update in the next call.
void GUIScreen::Update(float dt)
{
    BusyScope busy(*this);
    // By index: an update may clear the screen or load another file into it.
    for (size_t i = 0; i < m_roots.size(); ++i)
        m_roots[i]->Update(dt);

    BuryPendingRemovals();

    std::vector<Util::WeakHandle<Widget>> toFront;
    toFront.swap(m_pendingToFront);
    // Index 0 is the front: bringing C forward turns A, B, C into C, A, B, and of several requests
    // the last ends up in front. A widget that has died or is not in m_roots is passed over.
    for (const auto& handle : toFront)
    {
        auto it = FindWidgetIn(m_roots, handle.Get());
        if (handle.Get() && it != m_roots.end())
            std::rotate(m_roots.begin(), it, it + 1);
    }

    for (auto& widget : m_pendingAdditions)
        m_roots.push_back(std::move(widget));
    m_pendingAdditions.clear();

    m_doubleClickTimer += dt;
    // The timer falls from 1 to 0 over kFadeTime. Only a fade to transparent resets the input at
    // its end, and the timer is cleared first so that the reset no longer sees a running fade.
    if (m_fadeTimer != 0.0f)
    {
        m_fadeTimer -= dt / kFadeTime;
        if (m_fadeTimer <= 0.0f)
        {
            m_fadeTimer = 0.0f;
            if (m_fadeTargetAlpha == 0)
                ResetInputState();
        }
    }
}

void GUIScreen::Render(bool /*thumbnailPass*/, bool dialogsOnly)
{
    if (!m_enabled)
        return;
    BusyScope busy(*this);
    Widget* modal = GetTopModal();
    // Without an open dialog, a dialogs-only pass draws everything.
    if (!modal)
        dialogsOnly = false;
    const Vector2 origin(0.0f, 0.0f);
    // Backwards, because the front root must be drawn last. The open dialog is left out here and
    // drawn after the loop, above its fade rectangle.
    for (size_t i = m_roots.size(); i-- > 0;)
    {
        Widget* root = m_roots[i].get();
        if (root != modal && (!dialogsOnly || root->GetExt<ModalExt>()))
            root->Render(origin);
    }
    if (modal)
    {
        if (IGraphicsEngine* graphics = IGraphicsEngine::GetInstance())
            graphics->DrawRect(origin, Vector2(1024.0f, 768.0f),
                               modal->GetExt<ModalExt>()->GetFadeColour());
        modal->Render(origin);
    }
    Widget* hover = m_hover.Get();
    const InputManager* input = InputManager::GetInstance();
    // No tip shows while a button is held. In a dialogs-only pass modal is not null here, and a
    // widget outside it shows no tip.
    if (hover && !(input && input->IsAnyButtonDown()))
        if (TooltipExt* tooltip = hover->GetExt<TooltipExt>())
            if (!dialogsOnly || Widget::IsDescendantOf(hover, modal))
                tooltip->RenderTip(hover->GetScreenPosition());
}

void GUIScreen::RenderFade()
{
    if (!IsFadeActive())
        return;
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    if (!graphics)
        return;
    const float t = m_fadeTimer;
    // As t falls from 1 to 0 the alpha moves from start to target: from 0 to 255, a t of 0.25
    // gives 191.25, drawn as 191.
    const float value = (1.0f - t) * float(m_fadeTargetAlpha) + t * float(m_fadeStartAlpha);
    const uint8_t alpha = static_cast<uint8_t>(std::trunc(value));
    graphics->DrawRect(Vector2(0.0f, 0.0f), Vector2(1024.0f, 768.0f), Colour(0, 0, 0, alpha));
}

// Updates the hover, then turns the record into one interface event. Input arriving while the
// screen is disabled or fading is swallowed and reported as handled.
bool GUIScreen::HandleInput(const InputEvent& in)
{
    if (!m_enabled || IsFadeActive())
        return true;
    BusyScope busy(*this);
    const Vector2 point(float(in.x), float(in.y));
    // While a dialog slides in or out its children are inactive: a press then reaches none of
    // its buttons, and nothing outside it.
    Widget* top = GetTopModal();
    Widget* hit = top ? FindWidgetAt(top, point) : FindWidgetAt(m_roots, point);

    // The old widget gets its leave event before the new one gets its enter event; m_hover changes
    // after both.
    if (hit != m_hover.Get())
    {
        if (Widget* old = m_hover.Get())
            Dispatch(UIEvent(UIE_CursorLeave, InputEvent::Empty(), old), old);
        if (hit)
            Dispatch(UIEvent(UIE_CursorEnter, InputEvent::Empty(), hit), hit);
        m_hover = hit ? hit->GetHandle() : Util::WeakHandle<Widget>();
    }

    int code = 0;
    Widget* target = hit;
    // Read after the hover events, because their handlers may have removed the pressed widget.
    Widget* pressed = m_pressed.Get();
    const InputManager* input = InputManager::GetInstance();
    switch (in.type)
    {
    case IET_KeyDown:
        // With a dialog open, Escape is kept for the dialog: it is not dispatched as a key event
        // to listeners or widgets.
        if (top && in.button == KEY_Escape)
        {
            if (top->HasFlag(WF_Disabled | WF_Hidden))
                return true;
            if (ModalExt* modal = top->GetExt<ModalExt>())
                modal->Cancel();
            return true;
        }
        code = UIE_KeyPress;
        break;
    case IET_Text:
        code = UIE_Text;
        break;
    case IET_Motion:
    {
        if (m_dragging && !pressed)
            m_dragging = false; // the dragged widget is gone: an ordinary motion from now on
        // Distances are compared as squares: a press at (100, 100) and a move to (103, 104) give 9
        // + 16 = 25, which must exceed kDragThresholdSquared to start a drag.
        const float dx = point.x - m_pressPoint.x, dy = point.y - m_pressPoint.y;
        if (m_dragging)
        {
            // A drag stays with the pressed widget, whatever the cursor is over.
            code = UIE_DragUpdate;
            target = pressed;
        }
        else if (pressed && input && input->IsAnyButtonDown() &&
                 dx * dx + dy * dy > kDragThresholdSquared)
        {
            code = UIE_DragStart;
            target = pressed;
            m_dragging = true;
        }
        else
            code = UIE_CursorMotion;
        break;
    }
    case IET_ButtonDown:
        // A second press within kDoubleClickTime arrives as a double click in place of a press,
        // whichever widget or button it concerns. Filling the timer makes a third quick press
        // ordinary again.
        if (m_doubleClickTimer < kDoubleClickTime)
        {
            code = UIE_DoubleClick;
            m_doubleClickTimer = kDoubleClickTime;
        }
        else
        {
            code = UIE_Press;
            m_doubleClickTimer = 0.0f;
        }
        m_pressPoint = point;
        m_pressed = hit ? hit->GetHandle() : Util::WeakHandle<Widget>();
        break;
    case IET_ButtonUp:
        if (m_dragging)
        {
            // Both events go to the dragged widget, wherever the button is released. If that
            // widget has died, target is null and only listeners get the event.
            code = hit == pressed ? UIE_DragEnd : UIE_Drop;
            target = pressed;
            m_dragging = false;
        }
        else
            code = UIE_Release;
        m_pressed.Reset();
        break;
    case IET_Wheel:
        code = in.dz > 0 ? UIE_WheelUp : UIE_WheelDown;
        break;
    default:
        return false; // no interface event for this record
    }
    // With nothing under the cursor target is null, but listeners such as the edit filters must
    // still receive keys and text.
    return Dispatch(UIEvent(code, in, target), target);
}

// Returns true only when a widget between target and its root handled the event; what listeners
// return is ignored.
bool GUIScreen::Dispatch(const UIEvent& event, Widget* target)
{
    BusyScope busy(*this);
    // Listeners by id: one removed (or deleted) by an earlier listener is not called, one added
    // meanwhile waits for the next event.
    std::vector<uint64_t> ids;
    ids.reserve(m_listeners.size());
    for (const auto& entry : m_listeners)
        ids.push_back(entry.first);
    for (uint64_t id : ids)
    {
        auto it = std::find_if(m_listeners.begin(), m_listeners.end(),
                               [id](const auto& entry) { return entry.first == id; });
        if (it != m_listeners.end())
            it->second->OnEvent(event);
    }

    // A capture shuts out widgets outside its own tree, though the listeners have already had the
    // event.
    if (Widget* top = GetCapture())
        if (target != top && !Widget::IsDescendantOf(target, top))
            return false;
    // Nothing is deleted while the dispatch runs, so the parent chain stays valid.
    for (Widget* w = target; w; w = w->GetParent())
        if (w->HandleEvent(event))
            return true;
    return false;
}

// Queued additions count and roots awaiting removal do not, so a name given up in this frame can
// be taken again without replacing anything.
Widget* GUIScreen::FindRoot(const std::string& name) const
{
    for (const auto* list : {&m_roots, &m_pendingAdditions})
        for (const auto& widget : *list)
            if (SameWidgetName(widget->GetName(), name) &&
                std::find(m_pendingRemovals.begin(), m_pendingRemovals.end(), widget.get()) ==
                    m_pendingRemovals.end())
                return widget.get();
    return nullptr;
}

// Takes ownership. The widget enters m_roots in the next Update; until then FindWidget and
// GetWidgetAt, which search that list, do not find it.
void GUIScreen::AddWidget(std::unique_ptr<Widget> widget)
{
    if (!widget)
        return;
    // Only a root can be replaced: a child of the same name belongs to its parent.
    if (Widget* existing = FindRoot(widget->GetName()))
    {
        Warning("Adding widget with duplicate name '%s'. Replacing...", widget->GetName().c_str());
        RemoveWidget(existing);
    }
    m_pendingAdditions.push_back(std::move(widget));
}

void GUIScreen::RemoveWidget(Widget* widget)
{
    if (!widget)
        return;
    // A child belongs to its parent's ParentExt, which carries out the removal.
    if (Widget* parent = widget->GetParent())
    {
        if (ParentExt* holder = parent->GetExt<ParentExt>())
            holder->RemoveChild(widget);
        return;
    }
    // The widget itself stays until the queues are processed, but its input state is dropped at
    // once, with no lose-focus or cursor-leave event.
    std::erase_if(m_captures, [widget](const auto& h) { return h.Get() == widget; });
    if (m_hover.Get() == widget)
        m_hover.Reset();
    if (m_pressed.Get() == widget)
        m_pressed.Reset();
    auto pending = FindWidgetIn(m_pendingAdditions, widget);
    if (pending != m_pendingAdditions.end())
    {
        // It never reached m_roots, so it must leave the additions queue or Update would still add
        // it. Its deletion is deferred too.
        m_pendingDeletes.push_back(std::move(*pending));
        m_pendingAdditions.erase(pending);
        return;
    }
    if (FindWidgetIn(m_roots, widget) != m_roots.end() &&
        std::find(m_pendingRemovals.begin(), m_pendingRemovals.end(), widget) ==
            m_pendingRemovals.end())
        m_pendingRemovals.push_back(widget);
}

// For a widget already detached from its owner. It is kept until the next Update or FlushRemovals,
// so it may still be running a handler when handed over.
void GUIScreen::DisposeWidget(std::unique_ptr<Widget> widget)
{
    if (!widget)
        return;
    Widget* w = widget.get();
    std::erase_if(m_captures, [w](const auto& h) { return h.Get() == w; });
    if (m_hover.Get() == w)
        m_hover.Reset();
    if (m_pressed.Get() == w)
        m_pressed.Reset();
    m_pendingDeletes.push_back(std::move(widget));
}

void GUIScreen::BringToFront(Widget* widget)
{
    // A handle, because the widget may be deleted before Update carries out the request.
    if (widget)
        m_pendingToFront.push_back(widget->GetHandle());
}

// Both callers, Update and FlushRemovals, hold a busy scope, so widgets only change lists here and
// none is destroyed inside the loops.
void GUIScreen::BuryPendingRemovals()
{
    std::vector<Widget*> removals;
    removals.swap(m_pendingRemovals);
    for (Widget* widget : removals)
    {
        auto it = FindWidgetIn(m_roots, widget);
        if (it == m_roots.end())
            continue;
        m_graveyard.push_back(std::move(*it));
        m_roots.erase(it);
    }
    for (auto& widget : m_pendingDeletes)
        m_graveyard.push_back(std::move(widget));
    m_pendingDeletes.clear();
}

// Carries out removals without an update. Parents apply theirs first, so a child handed to
// DisposeWidget meanwhile is buried by the same call.
void GUIScreen::FlushRemovals()
{
    BusyScope busy(*this);
    for (size_t i = 0; i < m_roots.size(); ++i)
        if (ParentExt* parent = m_roots[i]->GetExt<ParentExt>())
            parent->ApplyPendingRemovals();
    BuryPendingRemovals();
}

Widget* GUIScreen::FindWidget(const std::string& name) const
{
    return FindWidgetInList(m_roots, name);
}

Widget* GUIScreen::GetWidgetAt(const Vector2& point) const
{
    return FindWidgetAt(m_roots, point);
}

void GUIScreen::PruneCaptures()
{
    std::erase_if(m_captures, [](const auto& h) { return h.Get() == nullptr; });
}

// The newest capture whose widget still lives; dead entries are passed over, as a const method
// cannot prune them.
Widget* GUIScreen::GetCapture() const
{
    for (size_t i = m_captures.size(); i-- > 0;)
        if (Widget* w = m_captures[i].Get())
            return w;
    return nullptr;
}

size_t GUIScreen::GetCaptureDepth() const
{
    return size_t(std::count_if(m_captures.begin(), m_captures.end(),
                                [](const auto& h) { return h.Get() != nullptr; }));
}

// The entry is pushed before the event is sent, because Dispatch lets events through only to the
// top capture and its descendants. A widget already on top gets no second event.
void GUIScreen::PushCapture(Widget* widget)
{
    if (!widget || GetCapture() == widget)
        return;
    PruneCaptures();
    m_captures.push_back(widget->GetHandle());
    Dispatch(UIEvent(UIE_GainFocus, InputEvent::Empty(), widget), widget);
}

void GUIScreen::RemoveCapture(Widget* widget)
{
    if (!widget)
        return;
    PruneCaptures();
    // Matched by the widget itself: two widgets of one name are two entries.
    auto it = std::find_if(m_captures.begin(), m_captures.end(),
                           [widget](const auto& h) { return h.Get() == widget; });
    if (it == m_captures.end())
        return;
    // Keeps the widget alive through its own handler, since the pointer is used again after the
    // dispatch.
    BusyScope busy(*this);
    // Sent while the entry is still in the stack; with it gone, a capture below could stop the
    // event in Dispatch.
    Dispatch(UIEvent(UIE_LoseFocus, InputEvent::Empty(), widget), widget);
    // The handler may have changed m_captures and so invalidated the iterator.
    it = std::find_if(m_captures.begin(), m_captures.end(),
                      [widget](const auto& h) { return h.Get() == widget; });
    if (it != m_captures.end())
        m_captures.erase(it);
    if (Widget* top = GetCapture())
        Dispatch(UIEvent(UIE_RegainFocus, InputEvent::Empty(), top), top);
}

// By index, as a handler may change m_roots. Each event still passes the capture check in
// Dispatch, which is why Reset clears the captures first.
void GUIScreen::DispatchToRoots(int code)
{
    BusyScope busy(*this);
    for (size_t i = 0; i < m_roots.size(); ++i)
    {
        Widget* root = m_roots[i].get();
        Dispatch(UIEvent(code, InputEvent::Empty(), root), root);
    }
}

void GUIScreen::Reset(bool refresh)
{
    m_dragging = false;
    m_captures.clear();
    m_hover.Reset();
    m_pressed.Reset();
    DispatchToRoots(UIE_Reset);
    if (refresh)
        RefreshHover(true);
}

// Replays a motion at the cursor's place, so the hover is right even if the mouse is still. With
// reset the old widget gets no leave event, and the one under the cursor gets an enter event even
// if it was hovered before.
void GUIScreen::RefreshHover(bool reset)
{
    if (reset)
    {
        m_dragging = false;
        m_hover.Reset();
        m_pressed.Reset();
    }
    InputEvent motion(IET_Motion);
    if (const InputManager* input = InputManager::GetInstance())
    {
        motion.x = static_cast<int32_t>(input->GetCursor().x);
        motion.y = static_cast<int32_t>(input->GetCursor().y);
    }
    HandleInput(motion);
}

// Set the fade and enabled fields before calling: the grab depends on IsFadeActive, and
// HandleInput ignores the refresh while the screen is disabled or fading.
void GUIScreen::ResetInputState()
{
    m_captures.clear();
    if (InputManager* input = InputManager::GetInstance())
    {
        if (IsFadeActive())
            input->SetGrabEnabled(false);
        else
        {
            input->SetGrabEnabled(true);
            input->ClearState();
        }
    }
    RefreshHover(true);
}

// Goes from black at startAlpha to clear. startAlpha must lie in 0 to 255, because RenderFade
// narrows the blend to a byte.
void GUIScreen::FadeIn(uint32_t startAlpha)
{
    m_fadeStartAlpha = startAlpha;
    m_fadeTargetAlpha = 0;
    m_fadeTimer = 1.0f;
    ResetInputState();
}

// Ends fully black. Unlike after FadeIn, Update does not reset the input when this fade finishes.
void GUIScreen::FadeOut(uint32_t startAlpha)
{
    m_fadeStartAlpha = startAlpha;
    m_fadeTargetAlpha = 255;
    m_fadeTimer = 1.0f;
    ResetInputState();
}

void GUIScreen::SetEnabled(bool enabled)
{
    // Setting the same state again must not drop the captures and the pressed widget.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    ResetInputState();
}

void GUIScreen::ReloadResources()
{
    BusyScope busy(*this);
    // Two passes: all roots release their resources before the first one loads again.
    for (auto& root : m_roots)
        root->ReleaseResources();
    for (auto& root : m_roots)
        root->ReloadResources();
}

// The first open dialog from the front. Only roots are looked at, so a dialog nested in another
// widget does not count.
Widget* GUIScreen::GetTopModal() const
{
    for (const auto& root : m_roots)
        if (const ModalExt* modal = root->GetExt<ModalExt>(); modal && modal->IsOpen())
            return root.get();
    return nullptr;
}

void GUIScreen::CloseAllModals()
{
    // Closed widgets stay allocated while this scope lives, so a pointer remembered below cannot
    // come to mean a new widget.
    BusyScope busy(*this);
    // Each modal once: a close handler that opens a dialog again cannot keep this loop going.
    std::vector<Widget*> closed;
    while (Widget* top = GetTopModal())
    {
        if (std::find(closed.begin(), closed.end(), top) != closed.end())
            break;
        closed.push_back(top);
        top->GetExt<ModalExt>()->CloseNow(1);
    }
}

void GUIScreen::WarnNoMessageBox(const char* text) const
{
    Warning("GUI: screen '%s' has no \"MessageBox\" widget; message not shown: %s",
            m_file.empty() ? "(none loaded)" : m_file.c_str(), text);
}

// The box exists only after a first successful load and must be bound to its layout; otherwise the
// text goes to the log as a warning.
void GUIScreen::ShowMessage(const char* text)
{
    if (!text)
        return;
    if (!m_messageBox || !m_messageBox->GetProxy().IsBound())
    {
        WarnNoMessageBox(text);
        return;
    }
    m_messageBox->SetButtons(0);
    m_messageBox->SetText(text);
    m_messageBox->Show();
}

// If text is null or no box is bound, the callback is dropped without being run, so a caller must
// not count on it.
void GUIScreen::ShowMessageWithCallback(const char* text, std::function<void(int)> callback)
{
    if (!text)
        return;
    if (!m_messageBox || !m_messageBox->GetProxy().IsBound())
    {
        WarnNoMessageBox(text);
        return;
    }
    m_messageBox->SetButtons(1);
    m_messageBox->SetText(text);
    m_messageBox->AddCloseHandler(std::move(callback), 0, true);
    m_messageBox->Show();
}

// The listener is not owned and must be removed before it dies. Ids keep rising, so Dispatch
// cannot mistake a new listener at an old address for the one it noted.
void GUIScreen::AddListener(UIEventListener* listener)
{
    if (listener)
        m_listeners.emplace_back(m_nextListenerId++, listener);
}

// May be called during a dispatch, which looks each listener up again by id before calling it.
void GUIScreen::RemoveListener(UIEventListener* listener)
{
    std::erase_if(m_listeners, [listener](const auto& entry) { return entry.second == listener; });
}
