// The in-game workshop browser: listing pages, details, previews and subscriptions.
#include "progress/WorkshopBrowser.h"

#include "level/LevelFileHead.h"
#include "platform/StoreClient.h"
#include "util/FileIO.h"
#include "util/FileSystem.h"
#include "util/Log.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace
{
// What the store says of an item goes on one line of its tile: line breaks and other controls
// become blanks.
std::string OneLine(std::string text)
{
    // The cast keeps UTF-8 intact: where char is signed, a byte such as 0xC3 would compare as
    // negative and be blanked. "A\nB" becomes "A B", so the byte length stays the same.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < ' ' || c == '\x7f')
            c = ' ';
    return text;
}

// The bytes of the preview head and picture.
constexpr size_t kPreviewBytes =
    kLevelHeadSize + size_t(WorkshopBrowser::kPreviewWidth) * WorkshopBrowser::kPreviewHeight * 4;
} // namespace

// An empty folder selects the default path. Neither the store nor the storage is looked up here;
// Storage() does that at each use.
WorkshopBrowser::WorkshopBrowser(IStoreClient* store, IWorkshopStorage* storage,
                                 Filepath::Path previewFolder)
    : m_store(store), m_storage(storage),
      m_previewFolder(previewFolder.IsEmpty() ? Filepath::Path("APPDATA:Workshop Previews/")
                                              : std::move(previewFolder))
{
}

WorkshopBrowser::~WorkshopBrowser()
{
    // Cancelling comes first, while the members it needs are still whole; killing the life token
    // then makes every WeakHandle held by an answer give null.
    Cancel();
    m_life.Kill();
}

IWorkshopStorage* WorkshopBrowser::Storage() const
{
    // A storage given to the constructor wins over any store client. Null means there is no
    // workshop, which Refresh and SetSubscribed test before they ask for anything.
    if (m_storage)
        return m_storage;
    IStoreClient* store = m_store ? m_store : GetStoreClient();
    return store ? store->GetWorkshop() : nullptr;
}

uint64_t WorkshopBrowser::UserId() const
{
    IStoreClient* store = m_store ? m_store : GetStoreClient();
    return store ? store->GetUserId() : 0;
}

// Drops everything in flight, subscription changes as well as the listing, without calling their
// callbacks. The counters and flags are reset here because the answers that would have lowered
// them no longer come.
void WorkshopBrowser::Cancel()
{
    if (IWorkshopStorage* storage = Storage())
        for (StoreCall call : m_pending)
            storage->CancelCall(call);
    m_pending.clear();
    m_done = nullptr;
    m_waiting.clear();
    m_detailsPending = false;
    m_listing = false;
    m_subscribing = 0;
}

void WorkshopBrowser::Track(StoreCall call)
{
    // A handle of 0 stands for no call, so it must not enter the set: nothing would take it out
    // again and IsBusy() would stay true.
    if (call != 0)
        m_pending.insert(call);
}

void WorkshopBrowser::Done(StoreCall call)
{
    m_pending.erase(call);
}

void WorkshopBrowser::Refresh(ListDone done)
{
    // Cancelling must come before the new callback is stored, since Cancel clears m_done.
    Cancel();
    m_done = std::move(done);
    m_ids.clear();
    m_subscribed.clear();
    m_items.clear();
    m_gathered = 0;
    m_nextDetails = 0;
    m_previews.clear();
    m_waiting.clear();
    m_listing = true;
    if (!Storage())
    {
        // With no workshop the callback runs before Refresh returns, with an empty list and false.
        Finish(false);
        return;
    }
    Printf("Workshop: browsing\n");
    RequestPage(false);
}

// Every answer below arrives through the store's pump; `self` is null once the browser is gone
// (its calls are cancelled then, so this is a second guard).
void WorkshopBrowser::RequestPage(bool subscribed)
{
    Util::WeakHandle<WorkshopBrowser> self(this, m_life);
    // The answer needs its own call handle to untrack itself, but the handle is known only once
    // the store has returned it. The shared cell is captured now and filled in after the request.
    auto call = std::make_shared<StoreCall>(0);
    auto answer = [self, call, subscribed](const EnumerateFilesResult* page, bool)
    {
        if (WorkshopBrowser* browser = self.Get())
        {
            browser->Done(*call);
            browser->OnPage(subscribed, page);
        }
    };
    // The start index counts the ids received so far, not the ids kept, so duplicates in the
    // subscription set do not shift the next page.
    const auto start = static_cast<uint32_t>(m_gathered);
    *call = subscribed ? Storage()->EnumerateUserSubscribedFiles(start, answer)
                       : Storage()->EnumeratePublishedWorkshopFiles(start, answer);
    Track(*call);
}

void WorkshopBrowser::OnPage(bool subscribed, const EnumerateFilesResult* page)
{
    const bool ok = page && page->result == kStoreOK;
    // Only a failure on the published items ends the listing with false. A failed subscription
    // page falls through to the details, with the subscriptions gathered up to then.
    if (!ok && !subscribed)
    {
        Warning("Workshop: the workshop could not be listed");
        Finish(false);
        return;
    }
    // Without the subscriptions every item shows as not subscribed.
    if (ok)
    {
        for (PublishedFileId id : page->publishedFileIds)
        {
            if (subscribed)
                m_subscribed.insert(id);
            else if (m_ids.size() < kMaxItems)
                m_ids.push_back(id);
        }
        m_gathered += page->publishedFileIds.size();
        const size_t held = subscribed ? m_subscribed.size() : m_ids.size();
        // The published list stops at 200 ids and the subscriptions at 2000. With a total of 120
        // and pages of 50, m_gathered goes 50, 100, 120 and the third page ends the step. A
        // negative total is raised to 0 before the cast, which would otherwise turn it into a huge
        // count.
        const size_t cap = subscribed ? 10 * kMaxItems : kMaxItems;
        // An empty page ends the listing too: asking again would ask the same.
        if (!page->publishedFileIds.empty() && held < cap &&
            m_gathered < static_cast<size_t>(std::max(page->totalResultCount, 0)))
        {
            RequestPage(subscribed);
            return;
        }
    }
    if (subscribed)
        RequestNextDetails();
    else
    {
        // The same counter serves both enumerations, so it starts again at 0 for the
        // subscriptions.
        m_gathered = 0;
        RequestPage(true);
    }
}

void WorkshopBrowser::RequestNextDetails()
{
    // No more details to ask for, but a preview may still be on its way; in that case its answer
    // finishes the listing.
    if (m_nextDetails >= m_ids.size())
    {
        FinishWhenDone();
        return;
    }
    const PublishedFileId id = m_ids[m_nextDetails++];
    Util::WeakHandle<WorkshopBrowser> self(this, m_life);
    auto call = std::make_shared<StoreCall>(0);
    // m_nextDetails already equals the list size while the last item's details are awaited.
    // Without this flag a preview answer arriving then would finish the listing one item short.
    m_detailsPending = true;
    *call = Storage()->GetPublishedFileDetails(
        id,
        [self, call, id](const PublishedFileDetails* details, bool)
        {
            WorkshopBrowser* browser = self.Get();
            if (!browser)
                return;
            browser->Done(*call);
            browser->m_detailsPending = false;
            const bool good =
                details && details->result == kStoreOK && details->publishedFileId == id;
            Item item;
            item.id = id;
            // The id in decimal serves as the title when the store gives none, and for a refused
            // item.
            item.title = std::to_string(id);
            if (good)
            {
                item.title = details->title.empty() ? item.title : OneLine(details->title);
                item.author = OneLine(details->ownerName);
                item.subscribed = browser->m_subscribed.count(id) != 0;
                // UserId() is 0 without a store client, so an owner of 0 must not count as a
                // match.
                item.own = details->owner != 0 && details->owner == browser->UserId();
                // The item goes into the list before its preview is sought, because FindPreview
                // writes to it by index. An index stays right when the vector grows; a pointer
                // would not.
                browser->m_items.push_back(item);
                if (details->file != 0)
                    browser->FindPreview(browser->m_items.size() - 1, details->file);
            }
            // A refused item is shown with the store's reason; one that vanished or that the
            // player may not see is left out.
            else if (details && details->result == kStoreFail && !details->refusal.empty())
            {
                item.refused = OneLine(details->refusal);
                browser->m_items.push_back(item);
            }
            // The chain goes on whatever the answer was, so one bad item does not stop the
            // listing.
            browser->RequestNextDetails();
        });
    Track(*call);
}

Filepath::Path WorkshopBrowser::PreviewPath(UgcHandle file) const
{
    char name[24];
    // Sixteen hex digits with leading zeros: handle 0x1a2b gives "0000000000001a2b.vrk", 20
    // characters and the terminator, which fits the 24 bytes.
    std::snprintf(name, sizeof name, "%016" PRIx64 ".vrk", file);
    return m_previewFolder / name;
}

void WorkshopBrowser::FindPreview(size_t index, UgcHandle file)
{
    // A known entry may hold an empty path, meaning the content gave no preview; it is not fetched
    // again during this listing.
    if (auto known = m_previews.find(file); known != m_previews.end())
    {
        m_items[index].preview = known->second;
        return;
    }
    // Another item already has this content on its way, so this one joins the queue and shares the
    // answer.
    if (auto waiting = m_waiting.find(file); waiting != m_waiting.end())
    {
        waiting->second.push_back(index);
        return;
    }
    // Written by an earlier listing: a content keeps its handle, and its preview its name.
    uint64_t size = 0;
    const Filepath::Path path = PreviewPath(file);
    // Only a file of exactly the full size is reused; any other size leads to a new download that
    // writes the file again.
    if (Util::FileSizeOf(path, &size) && size == kPreviewBytes)
    {
        m_previews[file] = path;
        m_items[index].preview = path;
        return;
    }
    m_waiting[file].push_back(index);
    DownloadPreview(file);
}

void WorkshopBrowser::DownloadPreview(UgcHandle file)
{
    Util::WeakHandle<WorkshopBrowser> self(this, m_life);
    auto call = std::make_shared<StoreCall>(0);
    *call =
        Storage()->UGCDownload(file, 0,
                               [self, call, file](const DownloadUgcResult* result, bool)
                               {
                                   WorkshopBrowser* browser = self.Get();
                                   if (!browser)
                                       return;
                                   browser->Done(*call);
                                   Filepath::Path path;
                                   if (result && result->result == kStoreOK && result->file == file)
                                       path = browser->WritePreview(file, result->sizeInBytes);
                                   // A failure is recorded too, as an empty path, so later items
                                   // with the same content do not ask again.
                                   browser->m_previews[file] = path;
                                   for (size_t index : browser->m_waiting[file])
                                       if (index < browser->m_items.size())
                                           browser->m_items[index].preview = path;
                                   // The entry must go before FinishWhenDone, which takes an empty
                                   // m_waiting as the sign that no preview is outstanding.
                                   browser->m_waiting.erase(file);
                                   browser->FinishWhenDone();
                               });
    Track(*call);
}

Filepath::Path WorkshopBrowser::WritePreview(UgcHandle file, int64_t size)
{
    // What the store reads is believed, not what it says: the head is read, checked against
    // the bytes that are there, and only the picture it announces follows it.
    std::vector<uint8_t> bytes(kPreviewBytes);
    // Repeats the read until `count` bytes are in, as the store may hand over fewer at a time. An
    // answer of 0 or less ends it, and the short total makes it return false.
    const auto read = [&](size_t offset, size_t count)
    {
        size_t got = 0;
        while (got < count)
        {
            const int32_t n = Storage()->UGCRead(file, bytes.data() + offset + got,
                                                 static_cast<int32_t>(count - got),
                                                 static_cast<uint32_t>(offset + got));
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        return got == count;
    };
    // Comparing as signed numbers also turns away a negative size before the cast below.
    if (size < static_cast<int64_t>(kLevelHeadSize) || !read(0, kLevelHeadSize))
        return {};
    const LevelFileLayout layout = ReadLevelFileLayout(bytes.data(), static_cast<size_t>(size));
    // The picture must end exactly where the buffer does: 24 + 189 x 142 x 4 = 107376 bytes.
    // FindPreview looks for this same size when it reuses a file.
    if (!layout.hasPreview || layout.width != kPreviewWidth || layout.height != kPreviewHeight ||
        layout.pixelOffset + layout.pixelSize != kPreviewBytes ||
        !read(kLevelHeadSize, layout.pixelSize))
        return {};
    const Filepath::Path path = PreviewPath(file);
    Filepath::CreateParentDirectories(path);
    if (!Util::WriteWholeFile(path, bytes.data(), bytes.size()))
        return {};
    ++m_previewsWritten;
    return path;
}

void WorkshopBrowser::FinishWhenDone()
{
    // Reached both from the end of the details and from each preview answer, in either order, so
    // every condition is tested each time. m_listing keeps a finished listing from finishing
    // twice.
    if (m_listing && m_nextDetails >= m_ids.size() && m_waiting.empty() && !m_detailsPending)
        Finish(true);
}

void WorkshopBrowser::Finish(bool ok)
{
    m_listing = false;
    // The callback is moved out and the state cleared before it runs, so a Refresh started from
    // inside it can store its own callback without losing it.
    ListDone done = std::move(m_done);
    m_done = nullptr;
    if (ok)
        Printf("Workshop: %zu level%s to browse\n", m_items.size(), m_items.size() == 1 ? "" : "s");
    if (done)
        done(m_items, ok);
}

void WorkshopBrowser::SetSubscribed(PublishedFileId id, bool subscribed, SubscribeDone done)
{
    IWorkshopStorage* storage = Storage();
    if (!storage)
    {
        if (done)
            done(false);
        return;
    }
    Util::WeakHandle<WorkshopBrowser> self(this, m_life);
    auto call = std::make_shared<StoreCall>(0);
    auto answer = [self, call, id, subscribed, done](const SubscriptionResult* result, bool)
    {
        WorkshopBrowser* browser = self.Get();
        if (!browser)
            return;
        browser->Done(*call);
        // Balances the increment made after the request; the floor of 0 keeps the count from going
        // negative.
        browser->m_subscribing = std::max(0, browser->m_subscribing - 1);
        const bool ok = result && result->result == kStoreOK && result->publishedFileId == id;
        if (ok)
        {
            Printf("Workshop: %s [%llu%s]\n", subscribed ? "subscribed to" : "unsubscribed from",
                   static_cast<unsigned long long>(id), ".vrk");
            // The list is changed only on a confirmed answer and before the callback, which
            // therefore sees the new state.
            for (Item& item : browser->m_items)
                if (item.id == id)
                    item.subscribed = subscribed;
        }
        else
            Warning("Workshop: failed to %s [%llu%s]", subscribed ? "subscribe to" : "unsubscribe",
                    static_cast<unsigned long long>(id), ".vrk");
        if (done)
            done(ok);
    };
    *call = subscribed ? storage->SubscribePublishedFile(id, answer)
                       : storage->UnsubscribePublishedFile(id, answer);
    Track(*call);
    // Counted only when the store gave a handle, by the same rule as Track, so IsSubscribing()
    // does not wait for a call that was not started.
    if (*call != 0)
        ++m_subscribing;
}
