// The workshop client: one asynchronous store call per operation, each answer checked the
// same way and turned into a "result" (the store's record) or a "failed" (a store result
// code) that the derived class implements. Answers arrive inside the store's callback pump.
#pragma once

#include "platform/WorkshopStorage.h"
#include "util/WeakHandle.h"

#include <optional>
#include <string>
#include <vector>

class IStoreClient;

class StoreWorkshop
{
public:
    // The workshop of the store client (the run's when none is given), or the given storage.
    explicit StoreWorkshop(IStoreClient* store = nullptr, IWorkshopStorage* storage = nullptr);
    // Cancels every pending call: no answer reaches a workshop that is gone.
    virtual ~StoreWorkshop();
    StoreWorkshop(const StoreWorkshop&) = delete;
    StoreWorkshop& operator=(const StoreWorkshop&) = delete;

    // Each starts one call, first dropping the same operation's pending call. Without the
    // store's workshop every call fails at once (code 2), inside the call.
    void FileShare(const std::string& cloudName);
    void PublishWorkshopFile(const std::string& file, const std::string& preview,
                             const std::string& title, const std::string& description,
                             int32_t visibility, const std::vector<std::string>& tags,
                             int32_t fileType);
    // Every part but the id is optional; an update with none is committed as it stands.
    void UpdatePublishedFile(PublishedFileId id, const std::optional<std::string>& file,
                             const std::optional<std::string>& preview,
                             const std::optional<std::string>& title,
                             const std::optional<std::string>& description,
                             const std::optional<int32_t>& visibility,
                             const std::optional<std::vector<std::string>>& tags);
    void EnumerateUserPublishedFiles(uint32_t start);
    void EnumerateUserSubscribedFiles(uint32_t start);
    void GetPublishedFileDetails(PublishedFileId id);
    void UnsubscribePublishedFile(PublishedFileId id);
    void UGCDownload(UgcHandle file, uint32_t priority = 0);
    // Synchronous: false or 0 without the store's workshop.
    bool GetUGCDownloadProgress(UgcHandle file, int32_t* downloaded, int32_t* expected);
    int32_t UGCRead(UgcHandle file, void* buffer, int32_t size, uint32_t offset);
    // Drops every pending call; none of their answers will arrive.
    void CancelAll();
    bool HasPendingCall() const;
    // Why the store refused the item of the last failed details answer (a store that reads
    // items from files says why it refused one); empty when it gave no reason.
    const std::string& GetFailureReason() const { return m_failureReason; }

protected:
    virtual void OnFileShareResult(const FileShareResult& result) = 0;
    virtual void OnFileShareFailed(int32_t code) = 0;
    virtual void OnPublishWorkshopFileResult(const PublishFileResult& result) = 0;
    virtual void OnPublishWorkshopFileFailed(int32_t code) = 0;
    virtual void OnUpdatePublishedFileResult(const UpdatePublishedFileResult& result) = 0;
    virtual void OnUpdatePublishedFileFailed(int32_t code) = 0;
    virtual void OnEnumerateUserPublishedFilesResult(const EnumerateFilesResult& result) = 0;
    virtual void OnEnumerateUserPublishedFilesFailed(int32_t code) = 0;
    virtual void OnEnumerateUserSubscribedFilesResult(const EnumerateFilesResult& result) = 0;
    virtual void OnEnumerateUserSubscribedFilesFailed(int32_t code) = 0;
    virtual void OnGetPublishedFileDetailsResult(const PublishedFileDetails& result) = 0;
    virtual void OnGetPublishedFileDetailsFailed(int32_t code) = 0;
    virtual void OnUnsubscribePublishedFileResult(const SubscriptionResult& result) = 0;
    virtual void OnUnsubscribePublishedFileFailed(int32_t code) = 0;
    virtual void OnUGCDownloadResult(const DownloadUgcResult& result) = 0;
    virtual void OnUGCDownloadFailed(int32_t code) = 0;

    IWorkshopStorage* Storage() const;

private:
    enum Operation
    {
        kFileShare,
        kPublish,
        kUpdate,
        kEnumeratePublished,
        kEnumerateSubscribed,
        kDetails,
        kUnsubscribe,
        kDownload,
        kOperationCount,
    };

    // Checks one answer: input/output failure (code 37), no record (2), success (result),
    // cancelled (52, logged, then failed so the caller's job ends), any other code (failed).
    template <class Record>
    void Deliver(Operation operation, StoreCall call, const Record* record, bool ioFailure,
                 void (StoreWorkshop::*onResult)(const Record&),
                 void (StoreWorkshop::*onFailed)(int32_t));
    template <class Record, class Start>
    void Begin(Operation operation, Start start, void (StoreWorkshop::*onResult)(const Record&),
               void (StoreWorkshop::*onFailed)(int32_t));
    void Drop(Operation operation);

    IStoreClient* m_store;
    IWorkshopStorage* m_storage;
    StoreCall m_calls[kOperationCount] = {};
    std::string m_failureReason;
    Util::LifeToken m_life;
};
