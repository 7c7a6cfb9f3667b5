// Browsing the store's workshop from inside the game: every level the player may see (anyone's
// public items and the player's own) with its title, author and preview, whether the player
// subscribes to it, and subscribing and unsubscribing. A subscribed level reaches the player's
// workshop folder with the next subscription sync (VrikWorkshop::SyncSubscriptions).
// Store answers arrive inside the store's callback pump; a browser that goes away first
// cancels what it waits for, so no answer reaches it. The list grows as answers come (a screen
// shows what is there so far), one item's details and the previous item's preview at a time.
//
// Nothing the store says of an item's size is believed: a preview is the head of the level file
// (24 bytes and the 189 x 142 picture), read from the content whatever its length, and the rest
// of the content is never read. A preview is written once per content (items that name one
// file share it) and kept, by the content's handle, for later listings.
#pragma once

#include "platform/WorkshopStorage.h"
#include "util/Filepath.h"
#include "util/WeakHandle.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class IStoreClient;

class WorkshopBrowser
{
public:
    // At most this many items are listed (the newest).
    static constexpr size_t kMaxItems = 200;

    struct Item
    {
        PublishedFileId id = 0;
        std::string title;  // UTF-8
        std::string author; // UTF-8; empty when the store does not say
        // A level file whose preview head shows the item (the head of the item's content,
        // kept in the preview folder); empty when there is none (yet).
        Filepath::Path preview;
        bool subscribed = false;
        // The player published it: there is nothing to subscribe to.
        bool own = false;
        // Why the store refused the item (it is shown as refused); empty for a good item.
        std::string refused;
    };
    // The picture of a preview: the one size a level's preview has.
    static constexpr uint32_t kPreviewWidth = 189;
    static constexpr uint32_t kPreviewHeight = 142;
    // The list, and false when the store could not be asked (no workshop, or the listing failed).
    using ListDone = std::function<void(const std::vector<Item>& items, bool ok)>;
    // Whether the subscription changed as asked.
    using SubscribeDone = std::function<void(bool ok)>;

    // The workshop of the store client (the run's when none is given), or the given storage;
    // previews are kept in `previewFolder` ("APPDATA:Workshop Previews\" by default).
    explicit WorkshopBrowser(IStoreClient* store = nullptr, IWorkshopStorage* storage = nullptr,
                             Filepath::Path previewFolder = {});
    ~WorkshopBrowser();
    WorkshopBrowser(const WorkshopBrowser&) = delete;
    WorkshopBrowser& operator=(const WorkshopBrowser&) = delete;

    // Whether there is a workshop to browse.
    bool IsAvailable() const { return Storage() != nullptr; }
    // Lists the items anew; `done` is called once. A listing already running is cancelled
    // (its `done` is never called).
    void Refresh(ListDone done);
    // Subscribes to or unsubscribes from an item; the item list follows the answer.
    void SetSubscribed(PublishedFileId id, bool subscribed, SubscribeDone done);
    bool IsBusy() const { return !m_pending.empty(); }
    // A subscription change waits for its answer (a listing may go on meanwhile).
    bool IsSubscribing() const { return m_subscribing > 0; }
    // The items listed so far (all of them once the listing's `done` was called).
    const std::vector<Item>& GetItems() const { return m_items; }
    // Preview files written since the browser was made (for tests of the bound).
    size_t GetPreviewsWritten() const { return m_previewsWritten; }

private:
    IWorkshopStorage* Storage() const;
    // The player's store id; 0 when there is no store client.
    uint64_t UserId() const;
    void Cancel();
    void Track(StoreCall call);
    void Done(StoreCall call);
    // Asks for the page from m_gathered on of the published items, or with `subscribed` of the
    // player's subscriptions; OnPage takes the answer and asks for the next page or step.
    void RequestPage(bool subscribed);
    void OnPage(bool subscribed, const EnumerateFilesResult* page);
    void RequestNextDetails();
    // Gives the item its preview: one already written for the content, else the content's
    // head, fetched.
    void FindPreview(size_t index, UgcHandle file);
    void DownloadPreview(UgcHandle file);
    // Reads the preview head of downloaded content of `size` bytes and writes it; the path, or
    // empty when the content has no preview.
    Filepath::Path WritePreview(UgcHandle file, int64_t size);
    Filepath::Path PreviewPath(UgcHandle file) const;
    // Finishes once every details and preview answer is in.
    void FinishWhenDone();
    void Finish(bool ok);

    IStoreClient* m_store;
    IWorkshopStorage* m_storage;
    Filepath::Path m_previewFolder;
    std::set<StoreCall> m_pending;
    ListDone m_done;
    std::vector<PublishedFileId> m_ids;
    std::set<PublishedFileId> m_subscribed;
    size_t m_gathered = 0;
    size_t m_nextDetails = 0;
    bool m_listing = false;
    bool m_detailsPending = false;
    std::vector<Item> m_items;
    // Previews of this listing by content: written (a path), or none.
    std::map<UgcHandle, Filepath::Path> m_previews;
    // Items waiting for the preview of a content being fetched.
    std::map<UgcHandle, std::vector<size_t>> m_waiting;
    size_t m_previewsWritten = 0;
    int m_subscribing = 0;
    Util::LifeToken m_life;
};
