// The in-game workshop browser: listing pages, details, previews and subscriptions.
#include "progress/WorkshopBrowser.h"

#include "platform/StoreClient.h"
#include "progress/CustomLevelLibrary.h"
#include "util/FileIO.h"
#include "util/FileSystem.h"
#include "util/Log.h"

#include <algorithm>

namespace
{
bool WritePreview(const Filepath::Path& path, const std::vector<uint8_t>& bytes)
{
    Filepath::CreateParentDirectories(path);
    return Util::WriteWholeFile(path, bytes.data(), bytes.size());
}
} // namespace

WorkshopBrowser::WorkshopBrowser(IStoreClient* store, IWorkshopStorage* storage,
                                 Filepath::Path previewFolder)
    : m_store(store), m_storage(storage),
      m_previewFolder(previewFolder.IsEmpty() ? Filepath::Path("APPDATA:Workshop Previews/")
                                              : std::move(previewFolder))
{
}

WorkshopBrowser::~WorkshopBrowser()
{
    Cancel();
    m_life.Kill();
}

IWorkshopStorage* WorkshopBrowser::Storage() const
{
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

void WorkshopBrowser::Cancel()
{
    if (IWorkshopStorage* storage = Storage())
        for (StoreCall call : m_pending)
            storage->CancelCall(call);
    m_pending.clear();
    m_done = nullptr;
}

void WorkshopBrowser::Track(StoreCall call)
{
    if (call != 0)
        m_pending.insert(call);
}

void WorkshopBrowser::Done(StoreCall call)
{
    m_pending.erase(call);
}

void WorkshopBrowser::Refresh(ListDone done)
{
    Cancel();
    m_done = std::move(done);
    m_ids.clear();
    m_subscribed.clear();
    m_items.clear();
    m_gathered = 0;
    m_nextDetails = 0;
    if (!Storage())
    {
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
    auto call = std::make_shared<StoreCall>(0);
    auto answer = [self, call, subscribed](const EnumerateFilesResult* page, bool)
    {
        if (WorkshopBrowser* browser = self.Get())
        {
            browser->Done(*call);
            browser->OnPage(subscribed, page);
        }
    };
    const auto start = static_cast<uint32_t>(m_gathered);
    *call = subscribed ? Storage()->EnumerateUserSubscribedFiles(start, answer)
                       : Storage()->EnumeratePublishedWorkshopFiles(start, answer);
    Track(*call);
}

void WorkshopBrowser::OnPage(bool subscribed, const EnumerateFilesResult* page)
{
    const bool ok = page && page->result == kStoreOK;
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
        m_gathered = 0;
        RequestPage(true);
    }
}

void WorkshopBrowser::RequestNextDetails()
{
    if (m_nextDetails >= m_ids.size())
    {
        Finish(true);
        return;
    }
    const PublishedFileId id = m_ids[m_nextDetails++];
    Util::WeakHandle<WorkshopBrowser> self(this, m_life);
    auto call = std::make_shared<StoreCall>(0);
    *call = Storage()->GetPublishedFileDetails(
        id,
        [self, call, id](const PublishedFileDetails* details, bool)
        {
            WorkshopBrowser* browser = self.Get();
            if (!browser)
                return;
            browser->Done(*call);
            // An item that vanished or that the player may not see is left out.
            if (!details || details->result != kStoreOK || details->publishedFileId != id)
            {
                browser->RequestNextDetails();
                return;
            }
            Item item;
            item.id = id;
            item.title = details->title.empty() ? std::to_string(id) : details->title;
            item.author = details->ownerName;
            item.subscribed = browser->m_subscribed.count(id) != 0;
            item.own = details->owner != 0 && details->owner == browser->UserId();
            browser->m_items.push_back(item);
            if (details->file != 0 && details->fileSize > 0 &&
                static_cast<size_t>(details->fileSize) <= CustomLevelLibrary::kMaxLevelFileSize)
                browser->DownloadPreview(browser->m_items.size() - 1, details->file);
            else
                browser->RequestNextDetails();
        });
    Track(*call);
}

// The preview is the head of the level file itself: its content is fetched into the preview
// folder, which no level list reads.
void WorkshopBrowser::DownloadPreview(size_t index, UgcHandle file)
{
    Util::WeakHandle<WorkshopBrowser> self(this, m_life);
    auto call = std::make_shared<StoreCall>(0);
    *call = Storage()->UGCDownload(
        file, 0,
        [self, call, index, file](const DownloadUgcResult* result, bool)
        {
            WorkshopBrowser* browser = self.Get();
            if (!browser)
                return;
            browser->Done(*call);
            if (result && result->result == kStoreOK && result->file == file &&
                result->sizeInBytes > 0 &&
                static_cast<size_t>(result->sizeInBytes) <= CustomLevelLibrary::kMaxLevelFileSize &&
                index < browser->m_items.size())
            {
                std::vector<uint8_t> bytes(static_cast<size_t>(result->sizeInBytes));
                size_t got = 0;
                while (got < bytes.size())
                {
                    const int32_t n = browser->Storage()->UGCRead(
                        file, bytes.data() + got, static_cast<int32_t>(bytes.size() - got),
                        static_cast<uint32_t>(got));
                    if (n <= 0)
                        break;
                    got += static_cast<size_t>(n);
                }
                Item& item = browser->m_items[index];
                const Filepath::Path path =
                    browser->m_previewFolder / (std::to_string(item.id) + ".vrk");
                if (got == bytes.size() && WritePreview(path, bytes))
                    item.preview = path;
            }
            browser->RequestNextDetails();
        });
    Track(*call);
}

void WorkshopBrowser::Finish(bool ok)
{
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
        const bool ok = result && result->result == kStoreOK && result->publishedFileId == id;
        if (ok)
        {
            Printf("Workshop: %s [%llu%s]\n", subscribed ? "subscribed to" : "unsubscribed from",
                   static_cast<unsigned long long>(id), ".vrk");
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
}
