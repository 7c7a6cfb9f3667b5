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

SelectionRing::SelectionRing(CreatorScreen& screen, EditSession& session, Host& host)
    : m_screen(screen), m_session(session), m_host(host)
{
    BindCommands();
}

void SelectionRing::BindCommands()
{
    using Make =
        std::function<std::unique_ptr<CreatorAction>(EditSession*, const std::vector<Object*>&)>;
    // Each command acts on the selection as it is when the button goes down; the interactive
    // rotation stays in progress while the button is held (the drag turns the objects and the
    // release ends it), every other command ends at once. Single-object commands need exactly
    // one selected object.
    const auto command = [this](bool finish, bool single, Make make)
    {
        return [this, finish, single, make = std::move(make)](Widget*)
        {
            const std::vector<Object*>& selection = m_host.GetSelection();
            if (m_session.GetCurrentAction() || selection.empty() || m_screen.HasOpenModal() ||
                (single && selection.size() != 1))
                return;
            const std::vector<Object*> objects = selection;
            if (std::unique_ptr<CreatorAction> action = make(&m_session, objects))
                m_host.RunCommand(std::move(action), finish);
        };
    };
    GUIScreen* gui = &m_screen.GetGUI();
    const auto bind = [gui](const char* name, ButtonExt::Callback left, ButtonExt::Callback right)
    {
        Widget* widget = gui->FindWidget(name);
        ButtonExt* button = widget ? widget->GetExt<ButtonExt>() : nullptr;
        if (!button)
            return;
        button->SetClickCallback(std::move(left));
        if (right)
            button->SetRightClickCallback(std::move(right));
    };
    const auto order = [command](int kind)
    {
        return command(true, false,
                       [kind](EditSession* session, const std::vector<Object*>& objects)
                       { return MakeDrawOrderAction(session, objects, kind); });
    };
    const auto rotate = [command](bool interactive)
    {
        return command(!interactive, !interactive,
                       [interactive](EditSession* session, const std::vector<Object*>& objects)
                       { return MakeRotateAction(session, objects, interactive); });
    };
    bind("RadialSendBackwardButton", order(3), order(2));
    bind("RadialBringForwardButton", order(1), order(0));
    bind("RadialRotateButton", rotate(true), rotate(false));
    bind("RadialFlipButton",
         command(true, true,
                 [](EditSession* session, const std::vector<Object*>& objects)
                 { return MakeFlipAction(session, objects); }),
         nullptr);
}

void SelectionRing::Rebuild()
{
    m_screen.SetVisible("RadialMenu", false);
    m_visible = false;
    Update();
}

void SelectionRing::ShowFlipState(const Object* object)
{
    // The flip button's picture points the way a flip would turn the object: mirrored while
    // the object is not flipped.
    if (Widget* widget = m_screen.GetGUI().FindWidget("RadialFlipButton"))
        if (AnimExt* anim = widget->GetExt<AnimExt>())
            anim->SetFlipped(object && !object->GetFlipped());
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
    // Every button hides; the ones that apply to the selection show, each closing the ring up
    // round the buttons on show: flip and turn here, the mode's own after them (none in play
    // mode).
    if (RadialExt* ring = menu ? menu->GetExt<RadialExt>() : nullptr)
        ring->SetAllItemsVisible(false);
    if (selection.size() == 1)
    {
        Object* object = selection.front();
        auto* editor = object->GetExtension<LevelEditorExtension>();
        ShowButton("RadialFlipButton", object->GetExtension<FlippableExtension>());
        ShowFlipState(object);
        ShowButton("RadialRotateButton",
                   editor && editor->CanRotate() &&
                       !(!m_session.IsEditor() && editor->IsRotateableOnlyInEditor()));
    }
    else
        ShowButton("RadialRotateButton", true);
    m_host.ShowModeButtons();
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
