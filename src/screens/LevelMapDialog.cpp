// The level map dialog: layout, selection and the player's level files.
#include "screens/LevelMapDialog.h"

#include "graphicsengine/TextEncoding.h"
#include "gui/AnimExt.h"
#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "gui/ListBoxExt.h"
#include "gui/MessageBoxDialog.h"
#include "gui/ModalExt.h"
#include "gui/ParentExt.h"
#include "gui/ProxyWidget.h"
#include "gui/SpriteExt.h"
#include "gui/TextExt.h"
#include "level/LevelFileHead.h"
#include "level/LevelFileOps.h"
#include "object/ObjectManager.h"
#include "platform/LocalWorkshop.h"
#include "platform/OpenUrl.h"
#include "platform/StoreClient.h"
#include "platform/WorkshopStorage.h"
#include "progress/CustomLevelLibrary.h"
#include "progress/GameUtil.h"
#include "progress/StoreWrappers.h"
#include "progress/VrikWorkshop.h"
#include "progress/WorkshopBrowser.h"
#include "screens/ScreenFlow.h"
#include "screens/ScreenHelpers.h"
#include "script/LuaTable.h"
#include "util/FileIO.h"
#include "util/Log.h"
#include "util/StringPool.h"
#include "util/TextConversion.h"
#include "web/Metrics.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// The list state kept between showings (and screens): where the list was and which level.
struct RememberedList
{
    int first = 0;
    int last = 0;
    float offset = 0.0f;
    bool valid = false;
    std::string name;
};
RememberedList g_remembered;

constexpr float kScreenHeight = 768.0f;
// A level's preview picture.
constexpr uint32_t kThumbnailWidth = 189;
constexpr uint32_t kThumbnailHeight = 142;

// "Refused", before a refused level file's name and the reason.
constexpr const char* kTextRefused = "$01406";
// The question before a level is deleted; "%s" stands for the level's name.
constexpr const char* kTextDeleteLevel = "$00316";
// A level file or the folder's index that could not be written or deleted.
constexpr const char* kTextIndexNotSaved = "$01407";
constexpr const char* kTextNotRenamed = "$01408";
constexpr const char* kTextNotDeleted = "$01409";
// In place of the reason while a level file waits to be read.
constexpr const char* kTextReading = "$2910";
// "%d more files ... are not shown."
constexpr const char* kTextNotShown = "$1414";
// Why a locked tile does not open: a story level, a bonus level.
constexpr const char* kTextLevelLocked = "$1742";
constexpr const char* kTextBonusLocked = "$1743";

std::u16string ToU16(const std::wstring& text)
{
    std::u16string out;
    for (wchar_t c : text)
    {
        const uint32_t v = uint32_t(c);
        if (v >= 0x10000 && v <= 0x10FFFF)
        {
            out += char16_t(0xD800 + ((v - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((v - 0x10000) & 0x3FF));
        }
        else
            out += char16_t(v);
    }
    return out;
}

std::wstring ToWide(const std::u16string& text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        out += wchar_t(c);
    }
    return out;
}

// A reason that begins with the file's path (the data reader names the chunk it stopped) is
// shown without it: the tile names the file already.
std::string WithoutFileName(const std::string& reason, const std::string& filename)
{
    std::string lower = reason, named = filename + ": ";
    for (std::string* text : {&lower, &named})
        for (char& c : *text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t at = lower.find(named);
    return at == std::string::npos ? reason : reason.substr(at + named.size());
}

void Hide(Widget* widget)
{
    if (widget)
        widget->AddFlags(WF_Hidden | WF_Disabled);
}

void SetText(Widget* widget, const std::string& utf8)
{
    if (TextExt* text = widget ? widget->GetExt<TextExt>() : nullptr)
        text->SetText(utf8.c_str());
}

void OnClick(Widget* widget, std::function<void(Widget*)> callback)
{
    if (ButtonExt* button = widget ? widget->GetExt<ButtonExt>() : nullptr)
        button->SetClickCallback(std::move(callback));
}

// A downloaded workshop level's file is named by its item's id: deleting it also ends the
// subscription, or the next sync would download it again.
void UnsubscribeDeleted(const std::string& name)
{
    if (name.empty() || name.size() > 20 ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return;
    const uint64_t id = std::strtoull(name.c_str(), nullptr, 10);
    IStoreClient* store = GetStoreClient();
    IWorkshopStorage* workshop = store ? store->GetWorkshop() : nullptr;
    if (id == 0 || !workshop)
        return;
    workshop->UnsubscribePublishedFile(id,
                                       [id](const SubscriptionResult* result, bool)
                                       {
                                           if (result && result->result == kStoreOK)
                                               Printf("Workshop: unsubscribed from [%llu%s]\n",
                                                      static_cast<unsigned long long>(id), ".vrk");
                                           else
                                               Warning("Workshop: failed to unsubscribe [%llu%s]",
                                                       static_cast<unsigned long long>(id), ".vrk");
                                       });
}
} // namespace

// The level file begins with a preview of the expected size, whole.
bool LevelMapDialog::HasThumbnail(const Filepath::Path& file)
{
    // Only a file that could be a level is read: a huge one is no level at all.
    Util::FileHandle handle = Util::FileOpenAtMost(file, CustomLevelLibrary::kMaxLevelFileSize);
    if (!handle)
        return false;
    uint8_t head[kLevelHeadSize] = {};
    const size_t read = Util::FileRead(head, sizeof(head), handle);
    const long length = Util::FileLength(handle);
    Util::FileCloseRead(handle);
    if (read != sizeof(head) || length < 0)
        return false;
    const LevelFileLayout layout = ReadLevelFileLayout(head, size_t(length));
    return layout.hasPreview && layout.width == kThumbnailWidth &&
           layout.height == kThumbnailHeight && layout.textOffset != 0;
}

LevelMapDialog::LevelMapDialog(GUIScreen* screen)
    : ModalDialog(screen, "LevelMapDialog"), m_list(screen, "LevelListBox"),
      m_scrollBarImage(screen, "ScrollerBarImage"), m_saveAs(screen)
{
    BindButtonCallback(screen, "LevelMapBackButton", [this](Widget*) { OnBack(); });
    if (ModalExt* modal = GetProxy().FindBoundExt<ModalExt>())
        modal->SetBackHandler([this] { OnBack(); });
    m_saveAs.AddCloseHandler([this](int result) { OnSaveAsClosed(result); }, 0, false);
    SetInstant(true);
    LuaTable& table = screen->GetLuaTable();
    table.GetInt("LevelMapItemsPerRow", &m_itemsPerRow);
    table.GetFloat("LevelMapItemWidth", &m_itemWidth);
    table.GetFloat("LevelMapItemHeight", &m_itemHeight);
    if (m_itemsPerRow < 1)
        m_itemsPerRow = 1;
}

LevelMapDialog::~LevelMapDialog()
{
    m_life.Kill();
}

void LevelMapDialog::ForgetListState()
{
    g_remembered = RememberedList();
}

Filepath::Path LevelMapDialog::GetSelectedLevel() const
{
    return Filepath::Path(m_selected.name, m_selected.filename);
}

Filepath::Path LevelMapDialog::Folder() const
{
    Filepath::Path folder;
    GameUtil::GetLevelDirectory(&folder, m_directoryKind);
    return folder;
}

Filepath::Path LevelMapDialog::FileOf(const std::string& name) const
{
    // A listed file keeps the case it has in the folder ("Upper.vrk" is listed as "upper").
    for (const FileListEntry& file : m_files)
        if (file.name == name)
        {
            Filepath::Path path = Folder();
            path += file.filename.c_str();
            return path;
        }
    return Folder() / (name + ".vrk");
}

// ---- Filling ----

void LevelMapDialog::ClearList()
{
    if (ListBoxExt* list = m_list.FindBoundExt<ListBoxExt>())
        list->Clear();
    m_rows.clear();
    m_lastRowHoldsLevels = false;
    m_files.clear();
    UpdateScrollBarImage();
}

void LevelMapDialog::UpdateScrollBarImage()
{
    const ListBoxExt* list = m_list.FindBoundExt<ListBoxExt>();
    if (Widget* image = m_scrollBarImage.GetBoundWidget())
    {
        if (list && list->IsScrollBarVisible())
            image->ClearFlags(WF_Hidden);
        else
            image->AddFlags(WF_Hidden);
    }
}

void LevelMapDialog::AddHubTitle()
{
    ListBoxExt* list = m_list.FindBoundExt<ListBoxExt>();
    LuaTable& table = m_screen->GetLuaTable();
    if (!list || !table.PushTable("LevelMapHubTitle"))
        return;
    auto title = std::make_unique<Widget>(m_list.GetBoundWidget());
    // The templates are the game's own screen: one that does not load is warned (the screen
    // tests fail on it) and shown as far as it read.
    (void)title->Load(table);
    table.PopTable();
    const std::string hub = GetScreenFlow().GetSelectedHub();
    SetText(FindNamedChild(title.get(), "HubTitle"),
            ResolveText(GetMenuProgress().GetHubTitle(hub).c_str()));
    ShowHubBack(hub);
    title->SetSize(1024.0f, m_itemHeight);
    if (title->GetName().empty())
        title->SetName("LevelMapHubTitle");
    Widget* added = list->AddItemWidget(std::move(title), 0);
    if (added)
    {
        m_rows.push_back(added->GetHandle());
        m_lastRowHoldsLevels = false;
    }
    UpdateScrollBarImage();
}

// Each hub's map has its own picture, named in the screen table "LevelMapBacks" by hub; a hub
// without one keeps the picture the screen file gives.
void LevelMapDialog::ShowHubBack(const std::string& hub)
{
    ProxyWidget back(m_screen, "LevelMapDialogBack");
    SpriteExt* sprite = back.FindBoundExt<SpriteExt>();
    LuaTable& table = m_screen->GetLuaTable();
    if (!sprite || !table.PushTable("LevelMapBacks"))
        return;
    std::string picture;
    const bool named = table.GetRawString(hub.c_str(), &picture);
    std::string fallback;
    table.GetRawString("default", &fallback);
    table.PopTable();
    if (!named)
        picture = fallback;
    if (!picture.empty() && picture != sprite->GetSpritePath())
        sprite->SetSprite(picture);
}

Widget* LevelMapDialog::AddRow()
{
    ListBoxExt* list = m_list.FindBoundExt<ListBoxExt>();
    if (!list)
        return nullptr;
    auto row = std::make_unique<Widget>(m_list.GetBoundWidget());
    row->SetName("LevelGroup" + std::to_string(list->GetItemCount()));
    row->AddExt(std::make_unique<ParentExt>(row.get()));
    row->SetSize(1024.0f, m_itemHeight);
    row->SetHitRect(Vector2(-512.0f, -m_itemHeight / 2), Vector2(512.0f, m_itemHeight / 2));
    Widget* added = list->AddItemWidget(std::move(row), -1);
    if (added)
    {
        m_rows.push_back(added->GetHandle());
        m_lastRowHoldsLevels = true;
    }
    UpdateScrollBarImage();
    return added;
}

void LevelMapDialog::PopulateStoryLevels(const std::vector<MenuHubLevel>& levels, bool keepScroll)
{
    m_importing = false;
    ClearList();
    AddHubTitle();
    m_directoryKind = GameUtil::LD_Game;
    const bool bonus = GameUtil::IsBonusHub();
    int number = 1;
    for (const MenuHubLevel& record : levels)
    {
        const char* name = !record.unlocked ? "LevelMapItemLocked"
                           : record.complete
                               ? (bonus ? "LevelMapBonusItemCompleted" : "LevelMapItemCompleted")
                               : (bonus ? "LevelMapBonusItemIncomplete" : "LevelMapItemIncomplete");
        const FileListEntry key{record.name, record.fileName};
        m_files.push_back(key);
        AddLevelItem(name, number++, GameUtil::LD_Game, &key, &record);
    }
    EndPopulate(keepScroll);
}

void LevelMapDialog::PopulateCustomLevels(int kind, bool keepScroll)
{
    m_directoryKind = kind;
    m_files = Filepath::ListFilesInFolder(Folder(), ".vrk");
    m_importing = false;
    m_sinceRelayout = 0.0f;
    if (CustomLevelLibrary* library = GameUtil::GetLevelLibrary(kind))
    {
        // Importing reads each new file as data and drops the ones that are not levels. What
        // reads at once is shown at once; a listing that takes longer goes on frame by frame.
        library->BeginImport(m_files);
        library->ContinueImport(kFirstImportSlice);
        m_importing = library->IsImporting();
        if (!m_importing)
            SaveIndex(*library);
    }
    BuildCustomTiles();
    EndPopulate(keepScroll);
}

void LevelMapDialog::BuildCustomTiles()
{
    const int kind = m_directoryKind;
    ClearList();
    AddHubTitle();
    // The new-level and browse tiles lead the list unnumbered; the levels count from 1.
    int number = 1;
    if (kind == GameUtil::LD_User)
        AddLevelItem("LevelMapNewItem", 0, kind, nullptr, nullptr);
    else if (kind == GameUtil::LD_Workshop)
        AddLevelItem("LevelMapWorkshopLink", 0, kind, nullptr, nullptr);
    CustomLevelLibrary* library = GameUtil::GetLevelLibrary(kind);
    std::vector<FileListEntry> files =
        library ? library->GetListing() : Filepath::ListFilesInFolder(Folder(), ".vrk");
    // Files still being read and refused files stay in the list: a waiting one by its file
    // name, a refused one named as refused with the reason (opening it tells the player again
    // why it does not open).
    m_refusedText.clear();
    m_refusedReason.clear();
    m_waitingNames.clear();
    size_t others = 0, hidden = 0;
    const auto addNamed =
        [&](const std::string& filename, const std::u16string& text, const std::u16string& reason)
    {
        if (others >= kMaxOtherTiles)
        {
            ++hidden;
            return std::string();
        }
        ++others;
        FileListEntry entry;
        Filepath::MakeFileListEntry(Filepath::Path(), filename, "", entry);
        entry.name = Filepath::StripExtension(filename);
        for (char& c : entry.name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        m_refusedText[entry.name] = text;
        m_refusedReason[entry.name] = reason;
        files.push_back(entry);
        return entry.name;
    };
    if (library)
    {
        for (const FileListEntry& waiting : library->GetWaiting())
            m_waitingNames.insert(addNamed(
                waiting.filename, gfx::Utf8ToUtf16(Filepath::StripExtension(waiting.filename)),
                gfx::Utf8ToUtf16(ResolveText(kTextReading))));
        // A file the listing had no time for is not refused: it waits, with the others, for
        // the next visit.
        const std::vector<CustomLevelLibrary::Refusal> refusals = library->GetRefusals();
        for (const CustomLevelLibrary::Refusal& refusal : refusals)
            if (refusal.unread)
                m_waitingNames.insert(addNamed(
                    refusal.filename, gfx::Utf8ToUtf16(Filepath::StripExtension(refusal.filename)),
                    gfx::Utf8ToUtf16(ResolveText(kTextReading) + ": " + refusal.reason)));
        for (const CustomLevelLibrary::Refusal& refusal : refusals)
            if (!refusal.unread)
                addNamed(refusal.filename, gfx::Utf8ToUtf16(ResolveText(kTextRefused)),
                         gfx::Utf8ToUtf16(refusal.filename + ": " +
                                          WithoutFileName(refusal.reason, refusal.filename)));
    }
    m_waitingNames.erase(std::string());
    if (hidden > 0 && !m_importing)
    {
        std::string text = ResolveText(kTextNotShown);
        const size_t at = text.find("%d");
        if (at != std::string::npos)
            text.replace(at, 2, std::to_string(hidden));
        TellLater(text);
    }
    m_files = files;
    for (const FileListEntry& file : m_files)
    {
        const CustomLevelEntry* entry = library ? library->FindEntry(file.name) : nullptr;
        const bool isNew = entry && entry->isNew;
        const char* name = kind == GameUtil::LD_Workshop
                               ? (isNew ? "LevelMapWorkshopItemNew" : "LevelMapWorkshopItem")
                               : (isNew ? "LevelMapCustomItemNew" : "LevelMapCustomItem");
        AddLevelItem(name, number++, kind, &file, nullptr);
    }
}

void LevelMapDialog::ContinueListing(float dt)
{
    CustomLevelLibrary* library = GameUtil::GetLevelLibrary(m_directoryKind);
    if (!library || !library->IsImporting())
    {
        m_importing = false;
        return;
    }
    library->ContinueImport(kImportSlice);
    m_sinceRelayout += dt;
    const bool done = !library->IsImporting();
    if (!done && m_sinceRelayout < kImportRelayout)
        return;
    m_sinceRelayout = 0.0f;
    if (done)
    {
        m_importing = false;
        SaveIndex(*library);
    }
    ListBoxExt* list = m_list.FindBoundExt<ListBoxExt>();
    int first = 0, last = 0;
    float offset = 0.0f;
    if (list)
        list->GetScrollState(&first, &last, &offset);
    BuildCustomTiles();
    if (list)
    {
        list->ScrollTo(first, last, offset);
        list->UpdateLayout();
    }
    UpdateScrollBarImage();
    m_screen->Reset(true);
}

void LevelMapDialog::PopulateWorkshopLevels(bool keepScroll)
{
    const bool fresh = g_remembered.name.empty();
    PopulateCustomLevels(GameUtil::LD_Workshop, keepScroll);
    if (fresh)
    {
        m_workshopStep = WU_Sync;
        if (Widget* widget = GetProxy().GetBoundWidget())
            widget->AddFlags(WF_Disabled);
    }
}

void LevelMapDialog::EndPopulate(bool keepScroll)
{
    ListBoxExt* list = m_list.FindBoundExt<ListBoxExt>();
    if (keepScroll)
    {
        if (g_remembered.valid)
        {
            std::string name = g_remembered.name;
            if (m_directoryKind == GameUtil::LD_Game)
                name = GetScreenFlow().GetLastLevelPlayed().name;
            RestoreListState(g_remembered.name.empty() ? nullptr : FindLevelItem(name));
        }
    }
    else
        ForgetListState();
    if (list)
        list->UpdateLayout();
}

void LevelMapDialog::AddLevelItem(const char* templateName, int number, int kind,
                                  const FileListEntry* level, const MenuHubLevel* record)
{
    Widget* row = nullptr;
    int column = 0;
    ParentExt* rowParent = NextTileSlot(row, column);
    if (!rowParent)
        return;
    auto item = std::make_unique<Widget>(row);
    LuaTable& table = m_screen->GetLuaTable();
    const Filepath::Path file = level ? FileOf(level->name) : Filepath::Path();
    if (table.PushTable(templateName))
    {
        (void)item->Load(table); // as the title's: the game's own template

        table.PopTable();
        Widget* w = item.get();

        // A file still waiting to be read shows no picture yet (nor can it be published).
        const bool thumbnailShown = ShowThumbnail(
            w, file, level && !level->filename.empty() && m_waitingNames.count(level->name) == 0);

        char digits[12] = "";
        if (number > 0)
            std::snprintf(digits, sizeof digits, "%d", number);
        SetText(FindNamedChild(w, "Number"), digits);

        if (Widget* nameWidget = FindNamedChild(w, "Name"))
        {
            std::u16string display;
            if (level)
                display = ShownName(kind, *level, record);
            if (TextExt* text = nameWidget->GetExt<TextExt>())
                text->SetTextFitted(display, 150.0f, 30);
            // A refused file's reason is too long for the name line: it is wrapped over the
            // tile's picture, which such a file never has.
            if (Widget* reasonWidget = FindNamedChild(w, "Reason"))
                if (TextExt* reason = reasonWidget->GetExt<TextExt>())
                {
                    auto found = level ? m_refusedReason.find(level->name) : m_refusedReason.end();
                    reason->SetWideText(found != m_refusedReason.end() ? found->second
                                                                       : std::u16string());
                }
            // The player's own levels are renamed; a refused file is no level to rename, and a
            // click on its name is the tile's, which says why it does not open.
            if (level && kind == GameUtil::LD_User && !m_refusedText.count(level->name))
            {
                const FileListEntry copy = *level;
                OnClick(nameWidget, [this, copy](Widget*) { OnRenameClicked(copy); });
            }
            else
                nameWidget->AddFlags(WF_Disabled);
        }

        std::vector<CustomLevelCollectible> collectibles;
        if (record)
            collectibles = record->collectibles;
        else if (level)
            if (CustomLevelLibrary* library = GameUtil::GetLevelLibrary(kind))
                if (const CustomLevelEntry* entry = library->FindEntry(level->name))
                    collectibles = entry->collectibles;
        const ObjectManager* objects = ObjectManager::GetInstance();
        for (int i = 0; i < 2; ++i)
        {
            Widget* group = FindNamedChild(w, i == 0 ? "Collectibles" : "CollectiblesTray");
            ParentExt* parent = group ? group->GetExt<ParentExt>() : nullptr;
            if (!parent)
                continue;
            for (const std::unique_ptr<Widget>& child : parent->GetChildren())
            {
                AnimExt* anim = child->GetExt<AnimExt>();
                const std::string& childName = child->GetName();
                const int d = !childName.empty() && childName[0] >= '0' && childName[0] <= '9'
                                  ? childName[0] - '0'
                                  : -1;
                bool shown = false;
                if (d >= 0 && size_t(d) < collectibles.size() && anim)
                {
                    const CustomLevelCollectible& c = collectibles[size_t(d)];
                    if (c.collected == (i == 0) && objects &&
                        objects->HasDrawingOrder(c.blueprint.c_str()))
                    {
                        anim->SetAnimation(("collectiblegui/" + c.blueprint +
                                            (c.collected ? "_filled.anim" : "_empty.anim"))
                                               .c_str());
                        child->ClearFlags(WF_Hidden);
                        shown = true;
                    }
                }
                if (!shown)
                {
                    if (anim)
                        anim->SetAnimation("world/blank.anim");
                    child->AddFlags(WF_Hidden);
                }
            }
        }

        Widget* deleteButton = FindNamedChild(w, "DeleteButton");
        if (level)
        {
            const FileListEntry copy = *level;
            OnClick(deleteButton, [this, copy](Widget*) { OnDeleteClicked(copy); });
        }
        else
            Hide(deleteButton);
        // Only the player's own levels are published; a downloaded one is someone else's.
        Widget* friends = FindNamedChild(w, "FriendsButton");
        if (level && thumbnailShown && kind == GameUtil::LD_User)
        {
            const FileListEntry copy = *level;
            OnClick(friends, [this, copy](Widget*) { OnPublishClicked(copy); });
        }
        else
            Hide(friends);
        OnClick(FindNamedChild(w, "NewButton"), [this](Widget* b) { OnNewClicked(b); });
        OnClick(FindNamedChild(w, "WorkshopButton"),
                [this](Widget* b) { OnWorkshopLinkClicked(b); });

        // A tile without a level keeps its own buttons (new level, workshop page) working; it
        // only has no click of its own. A locked tile's click says how to open it.
        if (record && !record->unlocked)
        {
            const char* why = GameUtil::IsBonusHub() ? kTextBonusLocked : kTextLevelLocked;
            OnClick(w, [this, why](Widget*) { m_screen->ShowMessage(ResolveText(why).c_str()); });
        }
        else if (level && m_waitingNames.count(level->name) == 0)
        {
            const FileListEntry copy = *level;
            OnClick(w, [this, copy](Widget*) { OnLevelClicked(copy); });
        }
    }
    else
        Warning("The level map has no template %s", templateName);

    item->SetName(level        ? level->name
                  : number > 0 ? std::string(templateName) + std::to_string(number)
                               : std::string(templateName));
    if (item->GetWidth() <= 0.0f || item->GetHeight() <= 0.0f)
        item->SetSize(m_itemWidth > 0.0f ? m_itemWidth : 1.0f,
                      m_itemHeight > 0.0f ? m_itemHeight : 1.0f);
    PlaceTile(*rowParent, std::move(item), column);
}

ParentExt* LevelMapDialog::NextTileSlot(Widget*& row, int& column)
{
    row = m_rows.empty() ? nullptr : m_rows.back().Get();
    ParentExt* rowParent = row ? row->GetExt<ParentExt>() : nullptr;
    column = m_itemsPerRow;
    if (rowParent && m_lastRowHoldsLevels)
        column = int(rowParent->GetChildren().size() + rowParent->GetPendingAdditionCount());
    if (column >= m_itemsPerRow)
    {
        row = AddRow();
        rowParent = row ? row->GetExt<ParentExt>() : nullptr;
        column = 0;
    }
    return rowParent;
}

void LevelMapDialog::PlaceTile(ParentExt& row, std::unique_ptr<Widget> tile, int column) const
{
    tile->SetPosition(
        Vector2((float(1 - m_itemsPerRow) / 2.0f + float(column)) * m_itemWidth, 0.0f));
    row.AddChild(std::move(tile));
}

bool LevelMapDialog::ShowThumbnail(Widget* tile, const Filepath::Path& file, bool wanted)
{
    bool shown = false;
    Widget* thumbnail = FindNamedChild(tile, "Thumbnail");
    if (SpriteExt* sprite = thumbnail ? thumbnail->GetExt<SpriteExt>() : nullptr)
        if (wanted && HasThumbnail(file))
            shown = sprite->SetSprite(file.ToString());
    if (!shown)
        Hide(thumbnail);
    return shown;
}

// ---- Selection and scrolling ----

Widget* LevelMapDialog::FindTile(const std::function<bool(Widget&)>& match) const
{
    for (const Util::WeakHandle<Widget>& handle : m_rows)
    {
        Widget* row = handle.Get();
        ParentExt* parent = row ? row->GetExt<ParentExt>() : nullptr;
        if (!parent)
            continue;
        for (const std::unique_ptr<Widget>& item : parent->GetChildren())
            if (match(*item))
                return item.get();
    }
    return nullptr;
}

void LevelMapDialog::PlayReleaseOf(Widget* item, const char* child)
{
    Widget* widget = item ? FindNamedChild(item, child) : nullptr;
    if (ButtonExt* button = widget ? widget->GetExt<ButtonExt>() : nullptr)
        button->PlayRelease();
}

void LevelMapDialog::SendCreateMetrics()
{
    Metrics* metrics = Metrics::GetInstance();
    if (!metrics)
        return;
    metrics->SetField("environment", "steam");
    metrics->SetIntField("user", static_cast<int64_t>(GetStoreUserId()));
    metrics->SetField("action", "create");
    metrics->Flush();
}

Widget* LevelMapDialog::FindLevelItem(const std::string& name) const
{
    return FindTile([&name](Widget& item) { return SameWidgetName(item.GetName(), name); });
}

bool LevelMapDialog::IsCutByScreen(const Widget* item) const
{
    const float y = item->GetScreenPosition().y;
    return y + item->GetHitTopLeft().y < 0.0f || y + item->GetHitBottomRight().y > kScreenHeight;
}

void LevelMapDialog::ScrollIntoView(Widget* widget, bool snap)
{
    ListBoxExt* list = m_list.FindBoundExt<ListBoxExt>();
    if (!widget || !list)
        return;
    const float y = widget->GetScreenPosition().y;
    if (y + widget->GetHitTopLeft().y < 0.0f)
        list->ScrollPrev(snap);
    else if (y + widget->GetHitBottomRight().y > kScreenHeight)
        list->ScrollNext(snap);
}

bool LevelMapDialog::SelectLevel(const std::string& name, bool scroll)
{
    Widget* item = FindLevelItem(name);
    if (item && IsCutByScreen(item))
    {
        if (!scroll)
            return false;
        ScrollIntoView(item, false);
    }
    for (const FileListEntry& file : m_files)
        if (file.name == name)
        {
            m_selected = file;
            return true;
        }
    m_selected = FileListEntry{name, name + ".vrk"};
    return true;
}

void LevelMapDialog::RememberListState(const std::string& name)
{
    if (const ListBoxExt* list = m_list.FindBoundExt<ListBoxExt>())
    {
        list->GetScrollState(&g_remembered.first, &g_remembered.last, &g_remembered.offset);
        g_remembered.valid = true;
    }
    g_remembered.name = name;
}

void LevelMapDialog::RestoreListState(Widget* item)
{
    ListBoxExt* list = m_list.FindBoundExt<ListBoxExt>();
    if (!list)
        return;
    list->ScrollTo(g_remembered.first, g_remembered.last, g_remembered.offset);
    if (!item)
        return;
    list->UpdateLayout();
    const float y = item->GetScreenPosition().y;
    float top = y + item->GetHitTopLeft().y;
    float bottom = y + item->GetHitBottomRight().y;
    const float rowHeight = item->GetParent() ? item->GetParent()->GetHeight() : 0.0f;
    if (rowHeight <= 0.0f)
        return;
    while (bottom > kScreenHeight && top >= rowHeight && list->ScrollNext(true))
    {
        top -= rowHeight;
        bottom -= rowHeight;
    }
    while (top < 0.0f && list->ScrollPrev(true))
        top += rowHeight;
}

void LevelMapDialog::ReleaseThumbnails()
{
    FindTile(
        [](Widget& item)
        {
            if (Widget* thumbnail = FindNamedChild(&item, "Thumbnail"))
                thumbnail->ReleaseResources();
            return false;
        });
}

// ---- Showing ----

void LevelMapDialog::OnShow()
{
    m_screen->FadeIn(255);
}

void LevelMapDialog::OnClose(int)
{
    // What a listing cut short has read is kept. The closing map tells nothing: what the index
    // could not take stays in the library, for the next listing to write and tell.
    if (m_importing)
        if (CustomLevelLibrary* library = GameUtil::GetLevelLibrary(m_directoryKind))
            (void)library->Save();
    m_importing = false;
    EndBrowse();
    ReleaseThumbnails();
    ClearList();
    ResetWorkshop();
}

void LevelMapDialog::Update(float dt)
{
    if (m_screen->IsFading())
        return;
    CheckWorkshopPage();
    if (m_browsing && m_browser)
        UpdateBrowse();
    else if (m_importing)
        ContinueListing(dt);
    if (!m_pendingMessage.empty())
    {
        MessageBoxDialog* box = m_screen->GetMessageBox();
        if (!box || !box->IsOpen())
        {
            m_screen->ShowMessage(m_pendingMessage.c_str());
            m_pendingMessage.clear();
        }
    }
    if (m_pendingNewRelease)
    {
        m_pendingNewRelease = false;
        PlayReleaseOf(FindLevelItem("LevelMapNewItem"), "NewButton");
    }
    if (m_pendingClose != 0)
    {
        const int result = m_pendingClose == 1 ? 1 : 0;
        m_pendingClose = 0;
        Close(result);
        return;
    }
    if (m_workshopStep == WU_Running || m_workshopStep == WU_Done)
    {
        MessageBoxDialog* box = m_screen->GetMessageBox();
        if (!box || !box->IsOpen() || box->IsOpening() || box->IsClosing())
        {
            m_percentTimer = kPercentStep;
            return;
        }
        if (m_percent < 100)
        {
            if (m_percentTimer > 0.0f)
                m_percentTimer -= dt;
            else
            {
                const int target = m_workshop ? int(m_workshop->GetProgress()) : 100;
                if (m_percent < target)
                    m_percent += std::max(1, (target - m_percent) / 2);
                m_percentTimer = kPercentStep;
            }
            char percent[16];
            std::snprintf(percent, sizeof(percent), "%d%%", m_percent);
            box->SetText((m_messagePrefix + percent).c_str());
        }
        if (m_percent >= 100 && m_workshopStep == WU_Done && m_onPercentDone)
        {
            SetWorkshopStep(WU_Idle);
            std::function<void()> done = m_onPercentDone;
            done();
        }
        return;
    }
    switch (m_workshopStep)
    {
    case WU_SubmissionFound:
    case WU_Publish:
    case WU_PublishFinished:
        if (m_workshopStep == WU_SubmissionFound)
            OnSubmissionFound();
        else if (m_workshopStep == WU_Publish)
            StartPublish();
        else
            OnPublishFinished();
        // The publish button of the level springs back as each step's message comes.
        PlayReleaseOf(FindLevelItem(m_selected.name), "FriendsButton");
        break;
    case WU_Sync:
        StartSync();
        break;
    default:
        break;
    }
}

// ---- Buttons ----

void LevelMapDialog::OnLevelClicked(const FileListEntry& level)
{
    Widget* item = FindLevelItem(level.name);
    if (item && IsCutByScreen(item))
        return;
    m_selected = level;
    if (CustomLevelLibrary* library = GameUtil::GetLevelLibrary(m_directoryKind))
    {
        CustomLevelEntry* entry = library->FindEntry(level.name);
        if (entry && entry->isNew)
        {
            entry->isNew = false;
            // The map closes for the level: a mark the index cannot take stays in the library
            // for the next listing to write and tell.
            (void)library->Save();
        }
    }
    RememberListState(level.name);
    m_screen->FadeOut(0);
    m_pendingClose = 2;
}

void LevelMapDialog::OnBack()
{
    // Back from browsing the workshop is back to the downloaded levels, synced afresh.
    if (m_browsing)
    {
        EndBrowse();
        ForgetListState();
        PopulateWorkshopLevels(false);
        m_screen->Reset(true);
        return;
    }
    m_selected = FileListEntry();
    ForgetListState();
    m_screen->FadeOut(0);
    m_pendingClose = 1;
}

void LevelMapDialog::OnNewClicked(Widget* button)
{
    ScrollIntoView(button, false);
    m_selected = FileListEntry();
    m_saveAs.SetText(u"");
    m_saveAs.Show();
}

void LevelMapDialog::OnRenameClicked(const FileListEntry& level)
{
    SelectLevel(level.name, true);
    m_saveAs.SetText(ShownName(m_directoryKind, level, nullptr));
    m_saveAs.Show();
}

std::u16string LevelMapDialog::ShownName(int kind, const FileListEntry& level,
                                         const MenuHubLevel* record) const
{
    if (auto refused = m_refusedText.find(level.name); refused != m_refusedText.end())
        return refused->second;
    std::u16string display = ToU16(GameUtil::GetLevelDisplayName(kind, level.name.c_str()));
    if (display.empty() && record && !record->title.empty())
        display = gfx::Utf8ToUtf16(ResolveText(record->title.c_str()));
    if (display.empty())
        display = ToU16(Filepath::ToWide(level.name));
    return display;
}

void LevelMapDialog::OnDeleteClicked(const FileListEntry& level)
{
    SelectLevel(level.name, true);
    // The question names the level as its tile does ("%s" in the text; after it without one).
    std::string question = ResolveText(kTextDeleteLevel);
    const std::string name = gfx::Utf16ToUtf8(ShownName(m_directoryKind, level, nullptr));
    if (const size_t at = question.find("%s"); at != std::string::npos)
        question.replace(at, 2, name);
    else
        question += "\n" + name;
    m_screen->ShowMessageWithCallback(question.c_str(),
                                      [this](int result) { OnDeleteConfirmed(result); });
}

void LevelMapDialog::OnDeleteConfirmed(int result)
{
    if (result == 0 && !m_selected.name.empty())
    {
        if (Widget* item = FindLevelItem(m_selected.name))
            if (Widget* thumbnail = FindNamedChild(item, "Thumbnail"))
                thumbnail->ReleaseResources();
        const Filepath::Path file = FileOf(m_selected.name);
        // A file that stays is still the player's level: it keeps its entry (and a download
        // its subscription), and the player is told.
        if (Filepath::Exists(file) && !Filepath::Delete(file))
        {
            TellLater(ResolveText(kTextNotDeleted));
            m_selected = FileListEntry();
            return;
        }
        if (m_directoryKind == GameUtil::LD_Workshop)
            UnsubscribeDeleted(m_selected.name);
        if (CustomLevelLibrary* library = GameUtil::GetLevelLibrary(m_directoryKind))
            if (library->RemoveEntry(m_selected.name))
                SaveIndex(*library);
        RememberListState(std::string());
        PopulateCustomLevels(m_directoryKind, true);
        m_screen->Reset(true);
    }
    m_selected = FileListEntry();
}

std::string LevelMapDialog::GetWorkshopPageUrl()
{
    return "https://steamcommunity.com/sharedfiles/browse/?appid=" +
           std::to_string(LocalWorkshop::kAppId);
}

void LevelMapDialog::OnWorkshopLinkClicked(Widget* button)
{
    ScrollIntoView(button, false);
    StartBrowse();
    if (Metrics* metrics = Metrics::GetInstance())
        metrics->SendView("OnSteamWorkshopLinkButton", "LevelMap");
}

void LevelMapDialog::OnPublishClicked(const FileListEntry& level)
{
    SelectLevel(level.name, true);
    // A level this game would refuse to open is not offered to the workshop: the player is
    // told why at once, before anything is looked up or sent.
    std::string reason;
    if (!VrikWorkshop::CheckLevel(GetSelectedLevel(), &reason))
    {
        m_screen->ShowMessage(PublishRefusalText(reason).c_str());
        return;
    }
    StartFindSubmission();
}

void LevelMapDialog::OnSaveAsClosed(int result)
{
    if (result != 0)
    {
        m_selected = FileListEntry();
        return;
    }
    const std::u16string text = m_saveAs.GetText();
    const Filepath::Path folder = Folder();
    CustomLevelLibrary* library = GameUtil::GetLevelLibrary(m_directoryKind);
    if (m_selected.name.empty())
    {
        std::string name = LevelFileOps::MakeFileName(text);
        if (!LevelFileOps::MakeUniqueFileName(folder, name, ".vrk"))
        {
            Warning("Cannot resolve duplicate filenames.");
            return;
        }
        SendCreateMetrics();
        const Filepath::Path file = folder / (name + ".vrk");
        Filepath::CreateParentDirectories(file);
        const bool created = Util::WriteWholeFile(file, nullptr, 0);
        if (created && library)
            if (CustomLevelEntry* entry = library->AddEntry(name))
            {
                entry->name = ToWide(text);
                entry->isNew = false;
            }
        RememberListState(name);
        PopulateCustomLevels(m_directoryKind, true);
        m_screen->Reset(true);
        // The new-level tile's button springs back from the click that made the level, once
        // the refilled list holds it (the next update).
        m_pendingNewRelease = true;
        return;
    }

    RenameSelected(text);
    m_selected = FileListEntry();
}

void LevelMapDialog::SaveIndex(CustomLevelLibrary& library)
{
    if (!library.Save())
        TellLater(ResolveText(kTextIndexNotSaved));
}

void LevelMapDialog::TellLater(const std::string& text)
{
    if (m_pendingMessage.find(text) != std::string::npos)
        return;
    m_pendingMessage += (m_pendingMessage.empty() ? "" : "\n\n") + text;
}

void LevelMapDialog::RenameSelected(const std::u16string& text)
{
    const std::string oldName = m_selected.name;
    // The name is written into the level file first: a file that cannot take it (changed
    // since the listing, or not writable) keeps its name in the index and on its tile too.
    if (!LevelFileOps::RenameLevelInFile(FileOf(oldName), ToWide(text)))
    {
        TellLater(ResolveText(kTextNotRenamed));
        return;
    }
    CustomLevelLibrary* library = GameUtil::GetLevelLibrary(m_directoryKind);
    if (CustomLevelEntry* entry = library ? library->FindEntry(oldName) : nullptr)
        entry->name = ToWide(text);
    std::string newName = LevelFileOps::MakeFileName(text);
    if (newName != oldName && LevelFileOps::MakeUniqueFileName(Folder(), newName, ".vrk"))
    {
        // The picture of the old file lets go of it before it moves.
        if (Widget* item = FindLevelItem(oldName))
            if (Widget* thumbnail = FindNamedChild(item, "Thumbnail"))
                thumbnail->ReleaseResources();
        if (!Filepath::Rename(FileOf(oldName), Folder() / (newName + ".vrk")))
            newName = oldName;
        // An entry that cannot move (none yet, or a stale one under the new name) is put
        // right by the listing below: the entries follow the folder's files.
        else if (library)
            (void)library->RenameEntry(oldName, newName);
    }
    else
        newName = oldName;
    if (library)
        SaveIndex(*library);
    // The tiles are made again, so each opens, renames, deletes and publishes the level by the
    // name it has now.
    RememberListState(newName);
    PopulateCustomLevels(m_directoryKind, true);
    m_screen->Reset(true);
}
