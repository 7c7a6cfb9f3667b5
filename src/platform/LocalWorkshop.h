// The local store's workshop: items published into a folder that several save roots on one
// machine may share, with the user's subscriptions kept in the user's store folder.
//
// Folder layout (the workshop folder is outside data: everything read from it goes through the
// bounded read path, util/BoundedRead.h):
//   items/<id>/item.lua   one published item, the Lua table "Item" (numbers as decimal text)
//   content/<16 hex>      the bytes of one shared file, named by its content handle
// and in the user's store folder: subscriptions.lua ("Subscriptions", ids as text) and
// published.lua ("Published", ids as text).
//
// What an item says of its owner is anyone's to write. This store knows only what it published
// itself: an item counts as this user's (owner, private access, updates) only when its id is in
// published.lua; one that merely names this user's id has no known owner (0). Items this user
// published before published.lua existed are not claimed.
//
// Items are read once per change: each item read, or refused, is remembered by the stamp of its
// file (util/BoundedRead.h), so a listing asks again only of what changed. Reading the items of
// one listing (the enumeration from index 0 and the details that follow) may take at most
// kListingReadSeconds of processor time; items past it answer as not read, and are read by a
// later listing.
#pragma once

#include "platform/WorkshopStorage.h"
#include "util/BoundedRead.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class LocalWorkshop final : public IWorkshopStorage
{
public:
    static constexpr uint32_t kAppId = 20250;
    static constexpr size_t kMaxContentSize = 64u << 20;
    static constexpr size_t kMaxTitle = 128;
    static constexpr size_t kMaxDescription = 8000;
    static constexpr size_t kMaxAuthor = 64;
    static constexpr size_t kMaxTags = 32;
    static constexpr size_t kMaxTagLength = 64;
    // An item file written by a store is under 10 KB with every text at its cap.
    static constexpr size_t kMaxItemFileSize = 64u << 10;
    // Store files of the user (subscriptions, published ids).
    static constexpr size_t kMaxUserFileSize = 1u << 20;
    // Processor time one listing may spend reading items; one item may take a twentieth of it.
    static constexpr double kListingReadSeconds = 2.0;
    static constexpr double kItemReadSeconds = 0.1;
    // Items listed from the folder at most (by the names of their folders; none is read).
    static constexpr size_t kMaxListedItems = 10000;
    // Downloads held for reading at once; the oldest is dropped first.
    static constexpr size_t kMaxHeldDownloads = 256;
    // Items remembered at once (read or refused).
    static constexpr size_t kMaxKnownItems = 1024;

    // `cloudFolder` holds this user's cloud files; `userFolder` keeps the subscriptions.
    LocalWorkshop(StoreCallQueue& calls, std::string cloudFolder, std::string userFolder,
                  std::string workshopFolder, uint64_t userId);

    void SetFolder(const std::string& workshopFolder);
    // Gives the name written as the author of each item this user publishes, asked for only
    // when one is published (cut to kMaxAuthor).
    void SetAuthorSource(std::function<std::string()> author) { m_author = std::move(author); }
    const std::string& GetFolder() const { return m_folder; }

    uint32_t GetAppId() const override { return kAppId; }
    StoreCall FileShare(const std::string& cloudName,
                        StoreResultCallback<FileShareResult> done) override;
    StoreCall PublishWorkshopFile(const PublishRequest& request,
                                  StoreResultCallback<PublishFileResult> done) override;
    uint64_t CreatePublishedFileUpdateRequest(PublishedFileId id) override;
    [[nodiscard]] bool UpdatePublishedFileFile(uint64_t update,
                                               const std::string& cloudName) override;
    [[nodiscard]] bool UpdatePublishedFilePreviewFile(uint64_t update,
                                                      const std::string& cloudName) override;
    [[nodiscard]] bool UpdatePublishedFileTitle(uint64_t update, const std::string& title) override;
    [[nodiscard]] bool UpdatePublishedFileDescription(uint64_t update,
                                                      const std::string& text) override;
    [[nodiscard]] bool UpdatePublishedFileVisibility(uint64_t update, int32_t visibility) override;
    [[nodiscard]] bool UpdatePublishedFileTags(uint64_t update,
                                               const std::vector<std::string>& tags) override;
    StoreCall
    CommitPublishedFileUpdate(uint64_t update,
                              StoreResultCallback<UpdatePublishedFileResult> done) override;
    StoreCall EnumerateUserPublishedFiles(uint32_t start,
                                          StoreResultCallback<EnumerateFilesResult> done) override;
    StoreCall EnumerateUserSubscribedFiles(uint32_t start,
                                           StoreResultCallback<EnumerateFilesResult> done) override;
    StoreCall
    EnumeratePublishedWorkshopFiles(uint32_t start,
                                    StoreResultCallback<EnumerateFilesResult> done) override;
    StoreCall GetPublishedFileDetails(PublishedFileId id,
                                      StoreResultCallback<PublishedFileDetails> done) override;
    StoreCall SubscribePublishedFile(PublishedFileId id,
                                     StoreResultCallback<SubscriptionResult> done) override;
    StoreCall UnsubscribePublishedFile(PublishedFileId id,
                                       StoreResultCallback<SubscriptionResult> done) override;
    StoreCall UGCDownload(UgcHandle file, uint32_t priority,
                          StoreResultCallback<DownloadUgcResult> done) override;
    bool GetUGCDownloadProgress(UgcHandle file, int32_t* downloaded, int32_t* expected) override;
    int32_t UGCRead(UgcHandle file, void* buffer, int32_t size, uint32_t offset) override;
    void CancelCall(StoreCall call) override { m_calls.Cancel(call); }

private:
    struct PendingUpdate
    {
        PublishedFileId id = 0;
        std::optional<std::string> file, preview, title, description;
        std::optional<int32_t> visibility;
        std::optional<std::vector<std::string>> tags;
    };

    // An item as this store last read it, or why it could not; by the stamp of its file.
    struct KnownItem
    {
        Util::FileStamp stamp;
        std::optional<PublishedFileDetails> item;
        std::string refusal;
    };
    // A finished download, read from its file while the file is the one measured.
    struct HeldDownload
    {
        Util::FileStamp stamp;
    };

    // Copies a cloud file into the content folder; kStoreOK and its handle, or a failure code.
    int32_t ShareCloudFile(const std::string& cloudName, UgcHandle* handle, int64_t* size);
    // The item as its file says, its owner checked against what this store published. Null
    // with `broken` set when the file exists but is refused, and the reason in `refusal`.
    [[nodiscard]] std::optional<PublishedFileDetails> ReadItem(PublishedFileId id, bool* broken,
                                                               std::string* refusal = nullptr);
    // Reads and checks an item file whose descriptor is open.
    [[nodiscard]] std::optional<PublishedFileDetails> ParseItem(PublishedFileId id, int fd,
                                                                std::string* refusal) const;
    [[nodiscard]] bool WriteItem(const PublishedFileDetails& item) const;
    bool IsMine(PublishedFileId id) const;
    std::vector<PublishedFileId> ListItemIds() const;
    std::string ItemFolder(PublishedFileId id) const;
    // Names inside the workshop folder.
    static std::string ItemFile(PublishedFileId id);
    static std::string ContentFile(UgcHandle handle);
    std::string ContentPath(UgcHandle handle) const;
    // Deletes the content file of a handle no item of the folder names any more.
    void RemoveUnusedContent(UgcHandle handle);
    void EraseDownload(UgcHandle file);
    // A new listing: its reading budget starts again.
    void StartListing() { m_listingSpent = 0.0; }
    void LoadSubscriptions();
    [[nodiscard]] bool SaveSubscriptions() const;
    void LoadPublished();
    [[nodiscard]] bool SavePublished() const;
    template <class Record, class Work>
    StoreCall Answer(StoreResultCallback<Record> done, Work work);

    StoreCallQueue& m_calls;
    std::string m_cloud;
    std::string m_user;
    std::string m_folder;
    uint64_t m_userId;
    std::function<std::string()> m_author;
    std::vector<PublishedFileId> m_subscriptions;
    std::vector<PublishedFileId> m_published; // what this store published, oldest first
    std::map<uint64_t, PendingUpdate> m_updates;
    uint64_t m_nextUpdate = 1;
    std::map<UgcHandle, int64_t> m_downloading; // expected sizes
    // Until read to the end (or dropped, oldest first, past kMaxHeldDownloads); nothing of the
    // content is held in memory.
    std::map<UgcHandle, HeldDownload> m_downloaded;
    std::deque<UgcHandle> m_downloadOrder;
    std::map<PublishedFileId, KnownItem> m_known;
    double m_listingSpent = 0.0; // processor seconds
};
