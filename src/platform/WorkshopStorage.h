// The store's user-content workshop as the engine uses it: files shared from the cloud,
// published items with ids, titles, previews and subscriptions, and downloads of their
// content. Asynchronous calls answer through their callback inside the store's callback pump
// (IStoreClient::RunCallbacks), never inside the call.
#pragma once

#include "platform/StoreCallQueue.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using PublishedFileId = uint64_t;
using UgcHandle = uint64_t; // content of one shared file; 0 for none

// Result codes of the store.
enum StoreResultCode : int32_t
{
    kStoreOK = 1,
    kStoreFail = 2,
    kStoreInvalidParam = 8,
    kStoreFileNotFound = 9,
    kStoreAccessDenied = 15,
    kStoreLimitExceeded = 25,
    kStoreIOFailure = 37,
    kStoreCancelled = 52,
};

struct FileShareResult
{
    int32_t result = kStoreFail;
    UgcHandle file = 0;
    std::string fileName;
};

struct PublishFileResult
{
    int32_t result = kStoreFail;
    PublishedFileId publishedFileId = 0;
};
using UpdatePublishedFileResult = PublishFileResult;
// Subscribe and unsubscribe.
using SubscriptionResult = PublishFileResult;

// One page of published or subscribed items.
struct EnumerateFilesResult
{
    int32_t result = kStoreFail;
    int32_t resultsReturned = 0;
    int32_t totalResultCount = 0;
    std::vector<PublishedFileId> publishedFileIds;
};

struct PublishedFileDetails
{
    int32_t result = kStoreFail;
    PublishedFileId publishedFileId = 0;
    uint64_t owner = 0;
    std::string ownerName; // the publisher's name as the store shows it
    uint32_t consumerAppId = 0;
    std::string title;
    std::string description;
    std::string fileName; // the cloud name the content was published from
    UgcHandle file = 0;
    UgcHandle preview = 0;
    int32_t fileSize = 0;
    int32_t previewFileSize = 0;
    uint32_t timeCreated = 0;
    uint32_t timeUpdated = 0;
    int32_t visibility = 0; // 0 public, 1 friends, 2 private
    std::vector<std::string> tags;
    // Why a store that reads items from files refused this one (kStoreFail), for the player;
    // empty otherwise.
    std::string refusal;
};

struct DownloadUgcResult
{
    int32_t result = kStoreFail;
    UgcHandle file = 0;
    int32_t sizeInBytes = 0;
    std::string fileName;
    uint64_t owner = 0;
};

struct PublishRequest
{
    std::string file;    // cloud name of the content
    std::string preview; // cloud name of the preview picture
    std::string title;
    std::string description;
    int32_t visibility = 0;
    std::vector<std::string> tags;
    int32_t fileType = 0;
    uint32_t consumerAppId = 0;
};

// The answer of one call: the record, or null; ioFailure when the store could not read or
// write its own data.
template <class Record>
using StoreResultCallback = std::function<void(const Record* record, bool ioFailure)>;

class IWorkshopStorage
{
public:
    static constexpr int kPageSize = 50; // items per enumeration page

    virtual ~IWorkshopStorage() = default;
    virtual uint32_t GetAppId() const = 0;

    virtual StoreCall FileShare(const std::string& cloudName,
                                StoreResultCallback<FileShareResult> done) = 0;
    virtual StoreCall PublishWorkshopFile(const PublishRequest& request,
                                          StoreResultCallback<PublishFileResult> done) = 0;
    // An update collects its parts under a handle (0: the id is not valid) and is sent by
    // CommitPublishedFileUpdate. Each part answers false for an unknown handle.
    virtual uint64_t CreatePublishedFileUpdateRequest(PublishedFileId id) = 0;
    [[nodiscard]] virtual bool UpdatePublishedFileFile(uint64_t update,
                                                       const std::string& cloudName) = 0;
    [[nodiscard]] virtual bool UpdatePublishedFilePreviewFile(uint64_t update,
                                                              const std::string& cloudName) = 0;
    [[nodiscard]] virtual bool UpdatePublishedFileTitle(uint64_t update,
                                                        const std::string& title) = 0;
    [[nodiscard]] virtual bool UpdatePublishedFileDescription(uint64_t update,
                                                              const std::string& text) = 0;
    [[nodiscard]] virtual bool UpdatePublishedFileVisibility(uint64_t update,
                                                             int32_t visibility) = 0;
    [[nodiscard]] virtual bool UpdatePublishedFileTags(uint64_t update,
                                                       const std::vector<std::string>& tags) = 0;
    virtual StoreCall
    CommitPublishedFileUpdate(uint64_t update,
                              StoreResultCallback<UpdatePublishedFileResult> done) = 0;

    // Pages of at most kPageSize ids from the start index: the user's own items (by id) and
    // the user's subscriptions (in the order subscribed).
    virtual StoreCall
    EnumerateUserPublishedFiles(uint32_t start, StoreResultCallback<EnumerateFilesResult> done) = 0;
    virtual StoreCall
    EnumerateUserSubscribedFiles(uint32_t start,
                                 StoreResultCallback<EnumerateFilesResult> done) = 0;
    // Pages of every item this user may see (anyone's public items and the user's own), newest
    // first: what a player browses to find levels to subscribe to.
    virtual StoreCall
    EnumeratePublishedWorkshopFiles(uint32_t start,
                                    StoreResultCallback<EnumerateFilesResult> done) = 0;
    virtual StoreCall GetPublishedFileDetails(PublishedFileId id,
                                              StoreResultCallback<PublishedFileDetails> done) = 0;
    virtual StoreCall SubscribePublishedFile(PublishedFileId id,
                                             StoreResultCallback<SubscriptionResult> done) = 0;
    virtual StoreCall UnsubscribePublishedFile(PublishedFileId id,
                                               StoreResultCallback<SubscriptionResult> done) = 0;

    virtual StoreCall UGCDownload(UgcHandle file, uint32_t priority,
                                  StoreResultCallback<DownloadUgcResult> done) = 0;
    // Bytes of a download so far and in all; false when the handle is not being downloaded.
    virtual bool GetUGCDownloadProgress(UgcHandle file, int32_t* downloaded, int32_t* expected) = 0;
    // Copies downloaded content from the offset; answers the bytes copied (0 when none).
    virtual int32_t UGCRead(UgcHandle file, void* buffer, int32_t size, uint32_t offset) = 0;

    // Drops a pending call's answer.
    virtual void CancelCall(StoreCall call) = 0;
};
