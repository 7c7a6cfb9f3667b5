// The local store's workshop: items published into a folder that several save roots on one
// machine may share, with the user's subscriptions kept in the user's store folder.
//
// Folder layout (the workshop folder is outside data: everything read from it is checked):
//   items/<id>/item.lua   one published item, the Lua table "Item" (numbers as decimal text)
//   content/<16 hex>      the bytes of one shared file, named by its content handle
// and in the user's store folder: subscriptions.lua ("Subscriptions", ids as text).
#pragma once

#include "platform/WorkshopStorage.h"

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
    bool UpdatePublishedFileFile(uint64_t update, const std::string& cloudName) override;
    bool UpdatePublishedFilePreviewFile(uint64_t update, const std::string& cloudName) override;
    bool UpdatePublishedFileTitle(uint64_t update, const std::string& title) override;
    bool UpdatePublishedFileDescription(uint64_t update, const std::string& text) override;
    bool UpdatePublishedFileVisibility(uint64_t update, int32_t visibility) override;
    bool UpdatePublishedFileTags(uint64_t update, const std::vector<std::string>& tags) override;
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

    // Copies a cloud file into the content folder; kStoreOK and its handle, or a failure code.
    int32_t ShareCloudFile(const std::string& cloudName, UgcHandle* handle, int64_t* size);
    std::optional<PublishedFileDetails> ReadItem(PublishedFileId id, bool* ioFailure) const;
    bool WriteItem(const PublishedFileDetails& item) const;
    std::vector<PublishedFileId> ListItemIds() const;
    std::string ItemFolder(PublishedFileId id) const;
    std::string ContentPath(UgcHandle handle) const;
    // Deletes the content file of a handle no item of the folder names any more.
    void RemoveUnusedContent(UgcHandle handle) const;
    void LoadSubscriptions();
    bool SaveSubscriptions() const;
    template <class Record, class Work>
    StoreCall Answer(StoreResultCallback<Record> done, Work work);

    StoreCallQueue& m_calls;
    std::string m_cloud;
    std::string m_user;
    std::string m_folder;
    uint64_t m_userId;
    std::function<std::string()> m_author;
    std::vector<PublishedFileId> m_subscriptions;
    std::map<uint64_t, PendingUpdate> m_updates;
    uint64_t m_nextUpdate = 1;
    std::map<UgcHandle, int64_t> m_downloading;             // expected sizes
    std::map<UgcHandle, std::vector<uint8_t>> m_downloaded; // until read to the end
};
