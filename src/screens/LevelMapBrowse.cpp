// The level map's workshop browser: the workshop's levels as tiles (preview, title, author) with
// a subscribe or unsubscribe button each (a "Yours" mark on the player's own), and the
// workshop's web page when there is no store workshop to browse.
#include "graphicsengine/TextEncoding.h"
#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "gui/ListBoxExt.h"
#include "gui/MessageBoxDialog.h"
#include "gui/ParentExt.h"
#include "gui/TextExt.h"
#include "platform/OpenUrl.h"
#include "progress/CustomLevelLibrary.h"
#include "progress/GameUtil.h"
#include "progress/WorkshopBrowser.h"
#include "screens/LevelMapDialog.h"
#include "screens/ScreenHelpers.h"
#include "util/Log.h"
#include "util/StringPool.h"

namespace
{
// Texts of the browser.
constexpr const char* kBrowseTitle = "$2900";
constexpr const char* kSubscribe = "$2901";
constexpr const char* kUnsubscribe = "$2902";
constexpr const char* kBy = "$2903";
constexpr const char* kNothingPublished = "$2904";
constexpr const char* kNoBrowser = "$2905";
constexpr const char* kNotListed = "$2906";
constexpr const char* kYours = "$2907";
constexpr const char* kRefused = "$01406";

void SetFitted(Widget* widget, const std::string& utf8, float width)
{
    if (TextExt* text = widget ? widget->GetExt<TextExt>() : nullptr)
        text->SetTextFitted(gfx::Utf8ToUtf16(utf8), width, 30);
}
} // namespace

void LevelMapDialog::StartBrowse()
{
    if (!m_browser)
        m_browser = std::make_unique<WorkshopBrowser>();
    if (!m_browser->IsAvailable())
    {
        OpenWorkshopPage();
        return;
    }
    // A listing of the downloaded levels still going on is kept as far as it got.
    if (m_importing)
        if (CustomLevelLibrary* library = GameUtil::GetLevelLibrary(m_directoryKind))
            SaveIndex(*library);
    m_importing = false;
    m_browsing = true;
    ReleaseThumbnails();
    ClearList();
    AddHubTitle();
    m_browseTiles.clear();
    if (Widget* title = m_rows.empty() ? nullptr : m_rows.front().Get())
        SetFitted(FindNamedChild(title, "HubTitle"), ResolveText(kBrowseTitle), 900.0f);
    // The tiles come as the store answers (UpdateBrowse, every frame).
    Util::WeakHandle<LevelMapDialog> self(this, m_life);
    m_browser->Refresh(
        [self](const std::vector<WorkshopBrowser::Item>&, bool ok)
        {
            LevelMapDialog* dialog = self.Get();
            if (dialog && dialog->m_browsing)
                dialog->OnBrowseListed(ok);
        });
}

void LevelMapDialog::OnBrowseListed(bool ok)
{
    if (!ok)
        m_screen->ShowMessage(ResolveText(kNotListed).c_str());
    UpdateBrowse();
    Widget* title = m_rows.empty() ? nullptr : m_rows.front().Get();
    SetFitted(FindNamedChild(title, "HubTitle"),
              ResolveText(m_browser->GetItems().empty() ? kNothingPublished : kBrowseTitle),
              900.0f);
}

void LevelMapDialog::UpdateBrowse()
{
    const std::vector<WorkshopBrowser::Item>& items = m_browser->GetItems();
    const bool added = m_browseTiles.size() < items.size();
    while (m_browseTiles.size() < items.size())
        AddBrowseItem(m_browseTiles.size());
    for (size_t i = 0; i < m_browseTiles.size(); ++i)
    {
        BrowseTile& tile = m_browseTiles[i];
        Widget* widget = tile.tile.Get();
        if (tile.preview || !widget || items[i].preview.IsEmpty())
            continue;
        if (Widget* thumbnail = FindNamedChild(widget, "Thumbnail"))
            thumbnail->ClearFlags(WF_Hidden | WF_Disabled);
        tile.preview = ShowThumbnail(widget, items[i].preview, true);
        if (!tile.preview)
            tile.preview = true; // not a picture after all: shown without one, and not again
    }
    if (!added)
        return;
    if (ListBoxExt* list = m_list.FindBoundExt<ListBoxExt>())
        list->UpdateLayout();
    UpdateScrollBarImage();
}

void LevelMapDialog::AddBrowseItem(size_t index)
{
    const WorkshopBrowser::Item& entry = m_browser->GetItems()[index];
    m_browseTiles.push_back(BrowseTile());
    Widget* row = nullptr;
    int column = 0;
    ParentExt* rowParent = NextTileSlot(row, column);
    LuaTable& table = m_screen->GetLuaTable();
    if (!rowParent || !table.PushTable("LevelMapBrowseItem"))
    {
        Warning("The level map has no template LevelMapBrowseItem");
        return;
    }
    auto item = std::make_unique<Widget>(row);
    // The template is the game's own screen: one that does not load is warned (the screen
    // tests fail on it) and shown as far as it read.
    (void)item->Load(table);
    table.PopTable();
    Widget* w = item.get();

    // The preview comes later, when it is fetched; a refused item has none.
    ShowThumbnail(w, entry.preview, !entry.preview.IsEmpty());
    m_browseTiles.back().preview = !entry.preview.IsEmpty() || !entry.refused.empty();

    Widget* button = FindNamedChild(w, "SubscribeButton");
    Widget* mark = FindNamedChild(w, "YoursMark");
    if (!entry.refused.empty())
    {
        // Named as refused, with the store's reason wrapped where the preview would be.
        SetFitted(FindNamedChild(w, "Name"), ResolveText(kRefused), 150.0f);
        if (Widget* reason = FindNamedChild(w, "Reason"))
            if (TextExt* text = reason->GetExt<TextExt>())
                text->SetWideText(
                    gfx::Utf8ToUtf16(std::to_string(entry.id) + ": " + entry.refused));
        for (Widget* hidden : {button, mark, FindNamedChild(w, "Author")})
            if (hidden)
                hidden->AddFlags(WF_Hidden | WF_Disabled);
        item->SetName("WorkshopItem" + std::to_string(entry.id));
        PlaceTile(*rowParent, std::move(item), column);
        m_browseTiles.back().tile = w->GetHandle();
        return;
    }

    SetFitted(FindNamedChild(w, "Name"), entry.title, 150.0f);
    SetFitted(FindNamedChild(w, "Author"),
              entry.author.empty() ? "" : ResolveText(kBy) + entry.author, 170.0f);
    SetFitted(button, ResolveText(entry.subscribed ? kUnsubscribe : kSubscribe), 130.0f);
    // The player's own level wears a mark in the button's place: nobody subscribes to their
    // own level.
    if (entry.own)
    {
        if (button)
            button->AddFlags(WF_Hidden | WF_Disabled);
        if (mark)
        {
            mark->ClearFlags(WF_Hidden);
            SetFitted(mark, ResolveText(kYours), 130.0f);
        }
    }
    else if (mark)
        mark->AddFlags(WF_Hidden);
    if (ButtonExt* ext = button && !entry.own ? button->GetExt<ButtonExt>() : nullptr)
    {
        const uint64_t id = entry.id;
        ext->SetClickCallback([this, id](Widget*) { OnSubscribeClicked(id); });
    }

    item->SetName("WorkshopItem" + std::to_string(entry.id));
    PlaceTile(*rowParent, std::move(item), column);
    m_browseTiles.back().tile = w->GetHandle();
}

void LevelMapDialog::OnSubscribeClicked(uint64_t id)
{
    if (!m_browser || !m_browsing || m_browser->IsSubscribing())
        return;
    bool subscribed = false, own = false, refused = false;
    for (const WorkshopBrowser::Item& item : m_browser->GetItems())
        if (item.id == id)
        {
            subscribed = item.subscribed;
            own = item.own;
            refused = !item.refused.empty();
        }
    if (own || refused)
        return;
    Util::WeakHandle<LevelMapDialog> self(this, m_life);
    m_browser->SetSubscribed(
        id, !subscribed,
        [self, id](bool)
        {
            LevelMapDialog* dialog = self.Get();
            if (!dialog || !dialog->m_browsing)
                return;
            // The tile's button shows what the store now holds.
            for (const WorkshopBrowser::Item& item : dialog->m_browser->GetItems())
                if (item.id == id)
                {
                    Widget* tile = dialog->FindLevelItem("WorkshopItem" + std::to_string(id));
                    SetFitted(FindNamedChild(tile, "SubscribeButton"),
                              ResolveText(item.subscribed ? kUnsubscribe : kSubscribe), 130.0f);
                }
        });
}

void LevelMapDialog::EndBrowse()
{
    m_browsing = false;
    m_browser.reset();
    m_browseTiles.clear();
}

void LevelMapDialog::OpenWorkshopPage()
{
    m_pageOpening = OpenURLWatched(GetWorkshopPageUrl());
    CheckWorkshopPage();
}

// The launcher ends on its own time; a failure is told to the player once it is known.
void LevelMapDialog::CheckWorkshopPage()
{
    if (!m_pageOpening || m_pageOpening->Get() == UrlOpening::Pending)
        return;
    const bool failed = m_pageOpening->Get() == UrlOpening::Failed;
    m_pageOpening.reset();
    if (failed)
    {
        Warning("The workshop page could not be opened");
        m_screen->ShowMessage(ResolveText(kNoBrowser).c_str());
    }
}
