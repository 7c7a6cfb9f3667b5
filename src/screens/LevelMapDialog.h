// LevelMapDialog: the level browser of one hub on the puzzle map. It lays the hub's levels out
// as tiles in rows of a list box: a story hub's levels (locked, complete or not, with their
// collectibles), the player's own levels (with a tile for a new level, rename, delete and
// publish) or the downloaded workshop levels (with a tile for browsing the workshop and a
// subscription sync on entry). Browsing lists the workshop's levels (preview, title, author)
// with a subscribe or unsubscribe button each; Back from there returns to the downloaded levels
// and syncs, so a new subscription arrives. Without a store workshop the browse tile opens the
// workshop's web page, and says so when no web browser can. Choosing a level closes it with 0,
// Back with 1.
#pragma once

#include "gui/ModalDialog.h"
#include "progress/MenuProgress.h"
#include "screens/SaveLevelDialog.h"
#include "util/FileSystem.h"
#include "util/WeakHandle.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CustomLevelLibrary;
class ParentExt;
class UrlOpening;
class VrikWorkshop;
class WorkshopBrowser;

class LevelMapDialog : public ModalDialog
{
public:
    // The steps of a workshop operation, driven by Update.
    enum WorkshopUpdate
    {
        WU_Idle = 0,
        WU_Running = 1, // an operation runs; the message shows its percentage
        WU_Done = 2,    // it ended; the percentage runs up to 100
        WU_SubmissionFound = 3,
        WU_Publish = 4,
        WU_PublishFinished = 5,
        WU_Sync = 6,
    };
    static constexpr float kPercentStep = 1.9f / 60.0f;
    // Listing the player's levels reads new files a slice of processor time at a time, so the
    // screen keeps its frames: the first slice before the list is shown, one per frame after,
    // and the tiles are laid out again at most this often while it goes on.
    static constexpr double kFirstImportSlice = 0.05;
    static constexpr double kImportSlice = 0.02;
    static constexpr float kImportRelayout = 0.25f;
    // Files of a level folder that are no levels (refused, or not read yet) get a tile each, up
    // to this many; the rest are counted in one message once the listing is done. A folder
    // others filled with junk costs a few tiles, not thousands.
    static constexpr size_t kMaxOtherTiles = 30;

    explicit LevelMapDialog(GUIScreen* screen);
    ~LevelMapDialog() override;

    void PopulateStoryLevels(const std::vector<MenuHubLevel>& levels, bool keepScroll);
    void PopulateCustomLevels(int kind, bool keepScroll);
    void PopulateWorkshopLevels(bool keepScroll);

    // After a close with 0: the folder kind and the level (alias = name, path = file name).
    int GetDirectoryKind() const { return m_directoryKind; }
    Filepath::Path GetSelectedLevel() const;

    void OnShow() override;
    void OnClose(int result) override;
    void Update(float dt) override;

    // Buttons (public for the screen's callbacks and tests).
    void OnLevelClicked(const FileListEntry& level);
    void OnBack();
    void OnNewClicked(Widget* button);
    void OnRenameClicked(const FileListEntry& level);
    void OnDeleteClicked(const FileListEntry& level);
    void OnDeleteConfirmed(int result);
    void OnWorkshopLinkClicked(Widget* button);
    void OnPublishClicked(const FileListEntry& level);
    void OnSaveAsClosed(int result);

    // The level item of that name (case ignored), or null.
    Widget* FindLevelItem(const std::string& name) const;
    const std::vector<FileListEntry>& GetFiles() const { return m_files; }
    size_t GetRowCount() const { return m_rows.size(); }
    // The row widgets (the first is the hub title); null for a row already gone.
    Widget* GetRow(size_t index) const { return m_rows[index].Get(); }
    int GetItemsPerRow() const { return m_itemsPerRow; }
    float GetItemWidth() const { return m_itemWidth; }
    SaveLevelDialog& GetSaveAs() { return m_saveAs; }
    int GetWorkshopStep() const { return m_workshopStep; }
    // Whether the list shows the workshop's levels to subscribe to.
    bool IsBrowsing() const { return m_browsing; }
    // Whether level files of the list are still being read.
    bool IsListing() const { return m_importing; }
    void OnSubscribeClicked(uint64_t id);
    int GetPercent() const { return m_percent; }
    // The workshop page of the product (OpenURL refuses anything but http and https).
    static std::string GetWorkshopPageUrl();
    // Forgets the remembered list state and level name (process-wide).
    static void ForgetListState();

private:
    // The release look of the named button of a tile (none without either).
    static void PlayReleaseOf(Widget* item, const char* child);
    // The metrics record of a level made on the map.
    static void SendCreateMetrics();
    bool m_pendingNewRelease = false; // the new-level button's release look waits a frame
    void ClearList();
    void AddHubTitle();
    void ShowHubBack(const std::string& hub);
    Widget* AddRow();
    // The row the next tile goes into and its column there: the last row while it holds level
    // tiles and has room, else a new one. Null when no row could be made.
    ParentExt* NextTileSlot(Widget*& row, int& column);
    // Puts the tile at its column and into the row.
    void PlaceTile(ParentExt& row, std::unique_ptr<Widget> tile, int column) const;
    // Shows the picture at `file` on the tile's "Thumbnail" child when it is `wanted` and has
    // one, else hides the child; true when shown.
    static bool ShowThumbnail(Widget* tile, const Filepath::Path& file, bool wanted);
    // The first tile of the rows, in order, for which `match` is true; null when none is.
    Widget* FindTile(const std::function<bool(Widget&)>& match) const;
    // A tile from the template; `number` 0 shows no number (the tiles that lead to no level).
    void AddLevelItem(const char* templateName, int number, int kind, const FileListEntry* level,
                      const MenuHubLevel* record);
    // The tiles of the player's levels (or the downloaded ones) as the library has them now:
    // read, still waiting to be read, refused.
    void BuildCustomTiles();
    // Reads on for a slice and lays the tiles out again, keeping where the list is.
    void ContinueListing(float dt);
    void EndPopulate(bool keepScroll);
    void UpdateScrollBarImage();
    bool SelectLevel(const std::string& name, bool scroll);
    // The name a level's tile shows: "Refused" for a refused file, else its name in the index,
    // the record's title, or the file name.
    std::u16string ShownName(int kind, const FileListEntry& level,
                             const MenuHubLevel* record) const;
    // Gives the selected level the new name: in its file, in the index and as its file name,
    // then lists the levels again. A file that cannot take the name keeps its old one, and the
    // player is told.
    void RenameSelected(const std::u16string& text);
    // Writes the listed folder's index. The index is the player's (names, treats, marks): one
    // that cannot be written is told once the message box in view has closed, and the old
    // index stays. Where the map cannot tell (a workshop job, a level saved or won, the map
    // closing), the changes stay in the library and the next listing writes them.
    void SaveIndex(CustomLevelLibrary& library);
    // Shows `text` once the message box in view has closed, after what waits already.
    void TellLater(const std::string& text);
    // "This level cannot be published: <reason>."
    static std::string PublishRefusalText(const std::string& reason);
    void RestoreListState(Widget* item);
    void RememberListState(const std::string& name);
    void ReleaseThumbnails();
    bool IsCutByScreen(const Widget* item) const;
    void ScrollIntoView(Widget* widget, bool snap);
    Filepath::Path Folder() const;
    Filepath::Path FileOf(const std::string& name) const;

    // Workshop flow.
    VrikWorkshop& Workshop();
    void SetWorkshopStep(int step);
    void ShowWorkshopMessage(const char* id, int buttons, int nextStep);
    void OnWorkshopMessageClosed(int nextStep, int result);
    void OnWorkshopDone(uint64_t id);
    void StartFindSubmission();
    void OnSubmissionFound();
    void StartPublish();
    void OnPublishFinished();
    void StartSync();
    void OnSyncFinished();
    void ResetWorkshop();

    // Browsing the workshop (LevelMapBrowse.cpp).
    void StartBrowse();
    // Adds the tiles of items listed since the last call and the previews that arrived.
    void UpdateBrowse();
    void OnBrowseListed(bool ok);
    void AddBrowseItem(size_t index);
    void EndBrowse();
    void OpenWorkshopPage();
    void CheckWorkshopPage();
    static bool HasThumbnail(const Filepath::Path& file);

    ProxyWidget m_list;
    ProxyWidget m_scrollBarImage;
    std::vector<Util::WeakHandle<Widget>> m_rows;
    bool m_lastRowHoldsLevels = false;
    int m_itemsPerRow = 1;
    float m_itemWidth = 0.0f;
    float m_itemHeight = 0.0f;
    int m_directoryKind = 1;
    FileListEntry m_selected;
    std::vector<FileListEntry> m_files;
    // Shown in place of the name of a refused level file, by its lower-case name, and the
    // reason, wrapped over the tile's picture.
    std::map<std::string, std::u16string> m_refusedText;
    std::map<std::string, std::u16string> m_refusedReason;
    // Tiles of files still being read: shown by file name, not opened.
    std::set<std::string> m_waitingNames;
    bool m_importing = false;
    float m_sinceRelayout = 0.0f;
    SaveLevelDialog m_saveAs;
    std::unique_ptr<VrikWorkshop> m_workshop;
    std::string m_messagePrefix;
    uint64_t m_workshopId = 0;
    int m_percent = 0;
    float m_percentTimer = kPercentStep;
    int m_workshopStep = WU_Idle;
    std::function<void()> m_onPercentDone;
    int m_pendingClose = 0;
    std::unique_ptr<WorkshopBrowser> m_browser;
    bool m_browsing = false;
    // The browse tiles made so far, in item order, and whether each shows its preview yet.
    struct BrowseTile
    {
        Util::WeakHandle<Widget> tile;
        bool preview = false;
    };
    std::vector<BrowseTile> m_browseTiles;
    // Shown once the message box in view has closed (the refused downloads of a sync).
    std::string m_pendingMessage;
    std::shared_ptr<const UrlOpening> m_pageOpening;
    Util::LifeToken m_life;
};
