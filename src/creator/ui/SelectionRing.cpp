// The selection's ring of buttons: its commands, when it shows, and where its buttons go.
#include "creator/ui/SelectionRing.h"

#include "creator/edit/CreatorAction.h"
#include "creator/edit/CreatorActions.h"
#include "creator/edit/CreatorLinks.h"
#include "creator/edit/EditSession.h"
#include "creator/ui/CreatorScreen.h"
#include "creator/ui/LevelEditorRadial.h"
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
// px: an object without a picture still takes this much room under the ring.
constexpr float kMinObjectSize = 16.0f;
} // namespace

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

void SelectionRing::Update()
{
    const std::vector<Object*>& selection = m_host.GetSelection();
    // A selection over the toolbar is on its way into it (or hidden under it): no ring floats
    // over the toolbar for it.
    if (selection.empty() || m_session.GetCurrentAction() ||
        m_session.IsAnyObjectOverToolbar(selection))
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
    for (Object* object : selection)
        if (auto* editor = object->GetExtension<LevelEditorExtension>();
            editor && editor->IsSliding())
            return;
    m_visible = true;
    m_screen.SetVisible("RadialMenu", true);
    // Every item hides; the ones that apply to the selection show: flip and turn here, the
    // mode's own after them (none in play mode).
    Widget* menu = m_screen.GetGUI().FindWidget("RadialMenu");
    if (RadialExt* ring = menu ? menu->GetExt<RadialExt>() : nullptr)
        ring->SetAllItemsVisible(false);
    if (selection.size() == 1)
    {
        Object* object = selection.front();
        auto* editor = object->GetExtension<LevelEditorExtension>();
        m_screen.SetVisible("RadialFlipButton", object->GetExtension<FlippableExtension>());
        ShowFlipState(object);
        m_screen.SetVisible("RadialRotateButton",
                            editor && editor->CanRotate() &&
                                !(!m_session.IsEditor() && editor->IsRotateableOnlyInEditor()));
    }
    else
        m_screen.SetVisible("RadialRotateButton", true);
    m_host.ShowModeButtons();
    Arrange();
    // A level script may still move the ring.
    if (selection.size() == 1)
        m_host.OnRingShown(*selection.front());
}

void SelectionRing::Arrange()
{
    const std::vector<Object*>& selection = m_host.GetSelection();
    Widget* menu = m_screen.GetGUI().FindWidget("RadialMenu");
    if (!menu || selection.empty())
        return;
    // The selection's box on screen; a turned object counts with the box round its picture.
    Vector2 low(1e9f, 1e9f), high(-1e9f, -1e9f);
    for (const Object* object : selection)
    {
        const Vector2 at = object->GetPosition().ToFloats();
        const float w = std::max(object->GetWidth().ToFloat(), kMinObjectSize);
        const float h = std::max(object->GetHeight().ToFloat(), kMinObjectSize);
        const Vector2F facing = object->GetRawFacing();
        float c = std::fabs(facing.x.ToFloat()), sn = std::fabs(facing.y.ToFloat());
        const float length = std::hypot(c, sn);
        if (length > 0.0f)
            c /= length, sn /= length;
        else
            c = 1.0f, sn = 0.0f;
        const float ex = 0.5f * (c * w + sn * h), ey = 0.5f * (sn * w + c * h);
        low = Vector2(std::min(low.x, at.x - ex), std::min(low.y, at.y - ey));
        high = Vector2(std::max(high.x, at.x + ex), std::max(high.y, at.y + ey));
    }
    const Vector2 centre((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f);
    menu->SetPosition(centre);
    RadialExt* ring = menu->GetExt<RadialExt>();
    if (!ring)
        return;
    // The ring restarts its pop, then the shown buttons go on rings round the selection, apart,
    // below the buttons along the top and above the toolbar.
    ring->Layout();
    std::vector<Widget*> shown;
    for (size_t i = 0; i < ring->GetItemCount(); ++i)
        if (Widget* item = ring->GetItem(i); item && !item->IsHidden())
            shown.push_back(item);
    float top = 0.0f;
    for (const CreatorLinks::Box& box : m_session.GetLinks().ButtonsAlongTop())
        top = std::max(top, box.high.y);
    const Vector2 size = m_screen.GetSize();
    const float floor = std::min(size.y, m_session.GetToolbarEdge());
    const std::vector<Vector2> places =
        RadialLayout::Place(low, high, shown.size(), Vector2(0.0f, top), Vector2(size.x, floor));
    for (size_t i = 0; i < shown.size() && i < places.size(); ++i)
        shown[i]->SetPosition(Vector2(places[i].x - centre.x, places[i].y - centre.y));
}
