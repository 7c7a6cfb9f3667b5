// The hub list.
#include "screens/PuzzleMapDialog.h"

#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "gui/ListBoxExt.h"
#include "gui/ModalExt.h"
#include "gui/TextExt.h"
#include "progress/MenuProgress.h"
#include "screens/ScreenFlow.h"
#include "util/StringPool.h"
#include "web/Metrics.h"

#include <algorithm>

namespace
{
// Lists the hubs with their titles and treat counts and reports the player's choice once the
// screen has faded. AddHub stores weak handles to a hub's widgets, so later code checks each one
// before use. A click or Back only starts the fade and records a pending action; Update waits for
// the fade to end and then closes with the matching result. The hub is selected in the screen flow
// at the click, before the close handler needs it.
Util::WeakHandle<Widget> Handle(Widget* widget)
{
    return widget ? widget->GetHandle() : Util::WeakHandle<Widget>();
}
constexpr float kScreenWidth = 1024.0f;
// The word before a hub's treat count.
constexpr const char* kTextTreats = "$1741";
} // namespace

PuzzleMapDialog::PuzzleMapDialog(GUIScreen* screen)
    : ModalDialog(screen, "PuzzleMapDialog"), m_worldList(screen, "WorldListBox")
{
    SetInstant(true);
    BindButtonCallback(screen, "BackButton", [this](Widget*) { OnBack(); });
    // The modal's own back request takes the same path as the button, so both wait for the fade.
    if (ModalExt* modal = GetProxy().FindBoundExt<ModalExt>())
        modal->SetBackHandler([this] { OnBack(); });
}

void PuzzleMapDialog::AddHub(const std::string& hub)
{
    HubEntry entry;
    entry.hub = hub;
    entry.collectibleImage = Handle(m_screen->FindWidget(hub + "CollectibleImage"));
    entry.collectibleText = Handle(m_screen->FindWidget(hub + "CollectibleText"));
    entry.button = Handle(m_screen->FindWidget(hub + "Button"));
    entry.group = Handle(m_screen->FindWidget(hub + "Group"));
    // The callback keeps its own copy of the name and looks the entry up again on a click, because
    // a reference into m_hubs would dangle when the vector grows.
    if (Widget* button = entry.button.Get())
        if (ButtonExt* ext = button->GetExt<ButtonExt>())
            ext->SetClickCallback([this, hub](Widget*) { OnHubClicked(hub); });
    m_hubs.push_back(std::move(entry));
}

void PuzzleMapDialog::RefreshHubs()
{
    IMenuProgress& progress = GetMenuProgress();
    const StringPool* pool = StringPool::GetInstance();
    for (const HubEntry& entry : m_hubs)
    {
        if (progress.GetHubType(entry.hub) == 0)
            if (Widget* text = entry.collectibleText.Get())
                if (TextExt* ext = text->GetExt<TextExt>())
                {
                    int collected = 0;
                    int total = 0;
                    progress.GetHubCollectibleCounts(entry.hub, &collected, &total);
                    // "Treats 12/21": what the count is of.
                    const std::string count =
                        std::to_string(collected) + "/" + std::to_string(total);
                    const std::string what = pool ? pool->Resolve(kTextTreats) : "";
                    // Without a pool or a translated word, the bare count is shown, such as
                    // "12/21", with no leading space.
                    ext->SetText((what.empty() ? count : what + " " + count).c_str());
                }
        if (Widget* button = entry.button.Get())
            if (TextExt* ext = button->GetExt<TextExt>())
            {
                const std::string title = progress.GetHubTitle(entry.hub);
                ext->SetText(pool ? pool->Resolve(title.c_str()) : title.c_str());
            }
    }
}

void PuzzleMapDialog::OnShow()
{
    if (Metrics* metrics = Metrics::GetInstance())
        metrics->SendView("PuzzleMap", "Menu");
    RefreshHubs();
    m_screen->FadeIn(255);
}

void PuzzleMapDialog::OnHubClicked(const std::string& hub)
{
    const auto it =
        std::find_if(m_hubs.begin(), m_hubs.end(), [&](const HubEntry& e) { return e.hub == hub; });
    Widget* button = it != m_hubs.end() ? it->button.Get() : nullptr;
    if (!button)
        return;
    // Ignores a click on a button that is partly scrolled off either side. With x at 1000 and a
    // right hit edge of 60, the button ends at 1060, beyond 1024, so nothing is selected.
    const float x = button->GetScreenPosition().x;
    if (x + button->GetHitTopLeft().x < 0.0f || x + button->GetHitBottomRight().x > kScreenWidth)
        return;
    GetScreenFlow().SelectHub(hub.c_str());
    m_screen->FadeOut(0);
    m_pendingAction = 2;
}

// Pressing Back while a chosen hub is still fading out replaces the pending action, so the later
// request decides the result.
void PuzzleMapDialog::OnBack()
{
    m_screen->FadeOut(0);
    m_pendingAction = 1;
}

void PuzzleMapDialog::Update(float)
{
    if (m_pendingAction == 0 || m_screen->IsFading())
        return;
    const int action = m_pendingAction;
    // Cleared before closing, so one request closes the dialog once and a later showing starts
    // with nothing pending.
    m_pendingAction = 0;
    Close(action == 1 ? kResultBack : kResultHub);
}

void PuzzleMapDialog::ScrollToHub(const char* hub, bool snap)
{
    if (!hub)
        return;
    const std::vector<std::string> order = GetMenuProgress().GetHubOrder();
    const auto it = std::find(order.begin(), order.end(), std::string(hub));
    ListBoxExt* list = m_worldList.FindBoundExt<ListBoxExt>();
    if (it == order.end() || !list)
        return;
    const int index = int(it - order.begin());
    int first = 0;
    int last = 0;
    float offset = 0.0f;
    list->GetScrollState(&first, &last, &offset);
    // Steps forward until the hub is within the last visible index. If each step advances by one,
    // going from 2 to 5 snaps to 3 and 4, and only the step to 5 may glide. A refused step ends
    // the loop, which would otherwise never finish.
    while (last < index)
    {
        const bool final = last + 1 >= index;
        if (!list->ScrollNext(snap || !final))
            break;
        list->GetScrollState(&first, &last, &offset);
    }
    // The same walk backwards, for a hub before the first visible one. When the hub is already in
    // view, neither loop runs.
    while (first > index)
    {
        const bool final = first - 1 <= index;
        if (!list->ScrollPrev(snap || !final))
            break;
        list->GetScrollState(&first, &last, &offset);
    }
    list->UpdateLayout();
}
