// The selection's ring of buttons: its commands, when it shows and where it stands.
#include "creator/ui/SelectionRing.h"

#include "creator/edit/CreatorAction.h"
#include "creator/edit/CreatorActions.h"
#include "creator/edit/CreatorLinks.h"
#include "creator/edit/EditSession.h"
#include "creator/ui/CreatorScreen.h"
#include "extensions/FlippableExtension.h"
#include "extensions/LevelEditorExtension.h"
#include "gui/AnimExt.h"
#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "gui/RadialExt.h"
#include "gui/Widget.h"
#include "object/Object.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace
{
// The ring's own rows, shown in both modes: turn and flip.
std::vector<RingButton> OwnButtons(const EditSession& session)
{
    using Objects = RingButton::Objects;
    const auto rotate = [](bool interactive) -> RingButton::Make
    {
        return [interactive](EditSession& session, const Objects& objects)
        { return MakeRotateAction(&session, objects, interactive); };
    };
    return {
        // Held, it turns the selection; a right click sets one object upright. A single
        // object turns when its part lets it (some only in the editor).
        {.widget = "RadialRotateButton",
         .shown =
             [&session](const Objects& objects)
         {
             if (objects.size() != 1)
                 return true;
             const auto* editor = objects.front()->GetExtension<LevelEditorExtension>();
             return editor && editor->CanRotate() &&
                    !(!session.IsEditor() && editor->IsRotateableOnlyInEditor());
         },
         .left = {.make = rotate(true), .held = true},
         .right = {.make = rotate(false), .single = true}},
        // The flip button's picture points the way a flip would turn the object: mirrored
        // while the object is not flipped.
        {.widget = "RadialFlipButton",
         .shown = [](const Objects& objects)
         { return objects.size() == 1 && objects.front()->GetExtension<FlippableExtension>(); },
         .left = {.make = [](EditSession& session, const Objects& objects)
                  { return MakeFlipAction(&session, objects); },
                  .single = true},
         .look =
             [](Widget* button, const Object& object)
         {
             if (AnimExt* anim = button ? button->GetExt<AnimExt>() : nullptr)
                 anim->SetFlipped(!object.GetFlipped());
         }},
    };
}
} // namespace

SelectionRing::SelectionRing(CreatorScreen& screen, EditSession& session, Host& host)
    : m_screen(screen), m_session(session), m_host(host)
{
    AddButtons(OwnButtons(m_session));
}

void SelectionRing::AddButtons(std::vector<RingButton> buttons)
{
    for (RingButton& row : buttons)
    {
        m_rows.push_back(std::move(row));
        Bind(m_rows.size() - 1);
    }
}

void SelectionRing::Bind(size_t index)
{
    // The callbacks find their row by its index: the list may grow after them.
    const RingButton& row = m_rows[index];
    Widget* widget = m_screen.GetGUI().FindWidget(row.widget.c_str());
    ButtonExt* button = widget ? widget->GetExt<ButtonExt>() : nullptr;
    if (!button)
        return;
    if (row.left.make)
        button->SetClickCallback([this, index](Widget*) { Run(m_rows[index].left); });
    if (row.right.make)
        button->SetRightClickCallback([this, index](Widget*) { Run(m_rows[index].right); });
}

void SelectionRing::Press(const std::string& widget, bool right)
{
    for (const RingButton& row : m_rows)
        if (row.widget == widget && (right ? row.right.make : row.left.make))
        {
            Run(right ? row.right : row.left);
            return;
        }
}

void SelectionRing::Run(const RingButton::Click& click)
{
    // Each click acts on the selection as it is when the button goes down; the held ones stay
    // in progress while the button is held (the drag turns the objects and the release ends
    // it), every other ends at once.
    const std::vector<Object*>& selection = m_host.GetSelection();
    if (m_session.GetCurrentAction() || selection.empty() || m_screen.HasOpenModal() ||
        (click.single && selection.size() != 1))
        return;
    const std::vector<Object*> objects = selection;
    std::unique_ptr<CreatorAction> action = click.make(m_session, objects);
    if (!action)
        return;
    m_host.RunCommand(std::move(action), !click.held);
    if (click.then)
        click.then();
    RefreshLooks();
}

void SelectionRing::Rebuild()
{
    m_screen.SetVisible("RadialMenu", false);
    m_visible = false;
    Update();
}

void SelectionRing::RefreshLooks()
{
    const std::vector<Object*>& selection = m_host.GetSelection();
    if (selection.empty())
        return;
    for (const RingButton& row : m_rows)
        if (row.look)
            row.look(m_screen.GetGUI().FindWidget(row.widget.c_str()), *selection.front());
}

void SelectionRing::ShowButton(const std::string& name, bool visible)
{
    Widget* menu = m_screen.GetGUI().FindWidget("RadialMenu");
    RadialExt* ring = menu ? menu->GetExt<RadialExt>() : nullptr;
    Widget* button = m_screen.GetGUI().FindWidget(name);
    if (ring && button)
        ring->SetItemVisible(button, visible);
    else
        m_screen.SetVisible(name, visible);
}

void SelectionRing::Update()
{
    const std::vector<Object*>& selection = m_host.GetSelection();
    if (selection.empty() || m_session.GetCurrentAction())
    {
        if (m_visible)
        {
            m_visible = false;
            m_screen.SetVisible("RadialMenu", false);
            m_host.OnRingHidden();
        }
        return;
    }
    if (!m_dirty && m_visible)
        return;
    m_dirty = false;
    // The centre is the selected objects' mean position, summed and divided in level units.
    Vector2F sum;
    for (const Object* object : selection)
        sum += object->GetPosition();
    const Vector2F centre = sum / Fixed(static_cast<int>(selection.size()));
    for (Object* object : selection)
        if (auto* editor = object->GetExtension<LevelEditorExtension>();
            editor && editor->IsSliding())
            return;
    m_visible = true;
    m_screen.SetVisible("RadialMenu", true);
    Widget* menu = m_screen.GetGUI().FindWidget("RadialMenu");
    if (menu)
        menu->SetPosition(centre.ToFloats());
    // Every button hides; the rows that apply to the selection show, each closing the ring up
    // round the buttons on show: the ring's own, then the mode's (none in play mode).
    if (RadialExt* ring = menu ? menu->GetExt<RadialExt>() : nullptr)
        ring->SetAllItemsVisible(false);
    for (const RingButton& row : m_rows)
        ShowButton(row.widget, row.shown && row.shown(selection));
    RefreshLooks();
    KeepInView();
    // A level script may still move the ring.
    if (selection.size() == 1)
        m_host.OnRingShown(*selection.front());
}

void SelectionRing::MoveBy(const Vector2& offset)
{
    Widget* menu = m_screen.GetGUI().FindWidget("RadialMenu");
    if (!menu || !m_visible)
        return;
    menu->SetPosition(menu->GetPosition() + offset);
    KeepInView();
}

void SelectionRing::KeepInView()
{
    Widget* menu = m_screen.GetGUI().FindWidget("RadialMenu");
    const RadialExt* ring = menu ? menu->GetExt<RadialExt>() : nullptr;
    if (!ring)
        return;
    const Vector2 at = menu->GetPosition();
    Vector2 low(at), high(at);
    bool any = false;
    for (size_t i = 0; i < ring->GetItemCount(); ++i)
        if (const Widget* button = ring->GetItem(i); button && !button->IsHidden())
        {
            const Vector2 centre = at + button->GetPosition();
            const Vector2 half(button->GetWidth() * 0.5f, button->GetHeight() * 0.5f);
            low = any ? Vector2(std::min(low.x, centre.x - half.x),
                                std::min(low.y, centre.y - half.y))
                      : centre - half;
            high = any ? Vector2(std::max(high.x, centre.x + half.x),
                                 std::max(high.y, centre.y + half.y))
                       : centre + half;
            any = true;
        }
    if (!any)
        return;
    // The part of the screen where a button can be seen and clicked: below the buttons along
    // the top (drawn over the ring, and taking the clicks there) and above the toolbar.
    float top = 0.0f;
    for (const CreatorLinks::Box& box : m_session.GetLinks().ButtonsAlongTop())
        top = std::max(top, box.high.y);
    const Vector2 size = m_screen.GetSize();
    const float floor = std::min(size.y, m_session.GetToolbarEdge());
    const auto inward = [](float from, float to, float first, float last) {
        return from < first ? first - from : to > last ? last - to : 0.0f;
    };
    menu->SetPosition(
        at + Vector2(inward(low.x, high.x, 0.0f, size.x), inward(low.y, high.y, top, floor)));
}
