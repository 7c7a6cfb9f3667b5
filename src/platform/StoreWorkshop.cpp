// Workshop calls and the one way their answers are checked.
#include "platform/StoreWorkshop.h"

#include "platform/StoreClient.h"
#include "util/Log.h"

#include <type_traits>

namespace
{
// Indexed by Operation, so the order must match that enum and a new operation needs its name at
// the same place.
const char* const kNames[] = {"FileShare",
                              "PublishWorkshopFile",
                              "UpdatePublishedFile",
                              "EnumerateUserPublishedFiles",
                              "EnumerateUserSubscribedFiles",
                              "GetPublishedFileDetails",
                              "UnsubscribePublishedFile",
                              "UGCDownload"};
} // namespace

StoreWorkshop::StoreWorkshop(IStoreClient* store, IWorkshopStorage* storage)
    : m_store(store), m_storage(storage)
{
}

StoreWorkshop::~StoreWorkshop()
{
    // A given store or storage must still exist here if a call is pending, since the cancel goes
    // through it.
    CancelAll();
}

// The given storage wins, then the given store's workshop, then that of the run's store. It is
// looked up at each use and not kept, so a workshop made without arguments follows a later
// SetStoreClient.
IWorkshopStorage* StoreWorkshop::Storage() const
{
    if (m_storage)
        return m_storage;
    IStoreClient* store = m_store ? m_store : GetStoreClient();
    return store ? store->GetWorkshop() : nullptr;
}

// The slot is zeroed even when no storage is left to cancel with, so a late answer no longer
// matches it in Deliver.
void StoreWorkshop::Drop(Operation operation)
{
    if (m_calls[operation] != 0)
    {
        if (IWorkshopStorage* storage = Storage())
            storage->CancelCall(m_calls[operation]);
        m_calls[operation] = 0;
    }
}

void StoreWorkshop::CancelAll()
{
    for (int i = 0; i < kOperationCount; ++i)
        Drop(static_cast<Operation>(i));
}

bool StoreWorkshop::HasPendingCall() const
{
    for (StoreCall call : m_calls)
    {
        if (call != 0)
            return true;
    }
    return false;
}

// The common end of every asynchronous call: it frees the operation's slot, then calls exactly one
// of the two handlers. Only an answer to a replaced or dropped call reaches neither.
template <class Record>
void StoreWorkshop::Deliver(Operation operation, StoreCall call, const Record* record,
                            bool ioFailure, void (StoreWorkshop::*onResult)(const Record&),
                            void (StoreWorkshop::*onFailed)(int32_t))
{
    // If call 5 was replaced by call 6, a late answer to 5 finds 6 in the slot and stops here,
    // leaving 6 pending.
    if (m_calls[operation] != call)
        return; // an answer to a call that was replaced
    // Freed before the handler runs, so the handler may start the same operation again without its
    // new handle being wiped afterwards.
    m_calls[operation] = 0;
    // Every accepted answer clears the reason, whatever its operation, so it has to be read before
    // the next answer comes in.
    m_failureReason.clear();
    // The compile-time test keeps the refusal field out of the code made for other record types,
    // which need not have one.
    if constexpr (std::is_same_v<Record, PublishedFileDetails>)
        if (record != nullptr && record->result != kStoreOK)
            m_failureReason = record->refusal;
    // The subscribed-files texts have always been spelled this way in the log.
    const char* name =
        operation == kEnumerateSubscribed ? "EnumrateUserSubscribedFiles" : kNames[operation];
    // The order matters: an input/output failure counts even if a record came with it, and the
    // null test must precede any look at the result.
    if (ioFailure)
    {
        Warning("StoreWorkshop::%s - IO Failure", kNames[operation]);
        (this->*onFailed)(kStoreIOFailure);
    }
    else if (record == nullptr)
    {
        Warning("StoreWorkshop::%s - NULL result returned", kNames[operation]);
        (this->*onFailed)(kStoreFail);
    }
    else if (record->result == kStoreOK)
        (this->*onResult)(*record);
    else if (record->result == kStoreCancelled)
    {
        // The store gave up on the call: the job hears of it rather than waiting forever.
        Printf("StoreWorkshop::%s - Cancelled\n", name);
        (this->*onFailed)(kStoreCancelled);
    }
    else
    {
        Warning("StoreWorkshop::%s - Result code=%u", name, static_cast<unsigned>(record->result));
        (this->*onFailed)(record->result);
    }
}

// Frees the slot, starts the call and notes its handle. When the call cannot start, onFailed runs
// before this returns, so callers must be ready for a failure handler inside their own call.
template <class Record, class Start>
void StoreWorkshop::Begin(Operation operation, Start start,
                          void (StoreWorkshop::*onResult)(const Record&),
                          void (StoreWorkshop::*onFailed)(int32_t))
{
    Drop(operation);
    IWorkshopStorage* storage = Storage();
    if (storage == nullptr)
    {
        Warning("StoreWorkshop::%s - No interface to the store's remote storage",
                kNames[operation]);
        (this->*onFailed)(kStoreFail);
        return;
    }
    // The answer may come after this workshop is gone; the handle finds that out.
    Util::WeakHandle<StoreWorkshop> self(this, m_life);
    // The callback has to be built before start returns the handle it needs. Both share this cell,
    // which is filled right after the start and read when the answer comes.
    auto call = std::make_shared<StoreCall>(0);
    StoreResultCallback<Record> done =
        [self, call, operation, onResult, onFailed](const Record* record, bool ioFailure)
    {
        if (StoreWorkshop* workshop = self.Get())
            workshop->Deliver(operation, *call, record, ioFailure, onResult, onFailed);
    };
    *call = start(*storage, std::move(done));
    // No answer will follow a call that did not start, so the failure is reported here. The slot
    // is still 0 from Drop.
    if (*call == 0)
    {
        Warning("StoreWorkshop::%s - Result code=%u", kNames[operation],
                static_cast<unsigned>(kStoreFail));
        (this->*onFailed)(kStoreFail);
        return;
    }
    m_calls[operation] = *call;
}

// The lambda may capture by reference because Begin runs it before returning; only the done
// callback outlives this call. The handlers are pointers to virtual methods, so the derived
// class's versions run.
void StoreWorkshop::FileShare(const std::string& cloudName)
{
    Begin<FileShareResult>(
        kFileShare,
        [&](IWorkshopStorage& s, auto done) { return s.FileShare(cloudName, std::move(done)); },
        &StoreWorkshop::OnFileShareResult, &StoreWorkshop::OnFileShareFailed);
}

void StoreWorkshop::PublishWorkshopFile(const std::string& file, const std::string& preview,
                                        const std::string& title, const std::string& description,
                                        int32_t visibility, const std::vector<std::string>& tags,
                                        int32_t fileType)
{
    Begin<PublishFileResult>(
        kPublish,
        [&](IWorkshopStorage& s, auto done)
        {
            // Filled by position, so the values must keep the order of PublishRequest's fields. It
            // is built in here because the application id comes from the storage that Begin found.
            PublishRequest request{file,       preview, title,    description,
                                   visibility, tags,    fileType, s.GetAppId()};
            return s.PublishWorkshopFile(request, std::move(done));
        },
        &StoreWorkshop::OnPublishWorkshopFileResult, &StoreWorkshop::OnPublishWorkshopFileFailed);
}

// Works in three steps: open an update request, set the parts that were given, then commit. Only
// the commit is asynchronous.
void StoreWorkshop::UpdatePublishedFile(PublishedFileId id, const std::optional<std::string>& file,
                                        const std::optional<std::string>& preview,
                                        const std::optional<std::string>& title,
                                        const std::optional<std::string>& description,
                                        const std::optional<int32_t>& visibility,
                                        const std::optional<std::vector<std::string>>& tags)
{
    // Begin would drop the old update too, but the early return below never gets there, and the
    // old call could then still answer after this one had failed.
    Drop(kUpdate);
    IWorkshopStorage* storage = Storage();
    if (storage != nullptr)
    {
        const uint64_t update = storage->CreatePublishedFileUpdateRequest(id);
        // An absent part counts as success and the chain stops at the first refusal. With only a
        // title given, just UpdatePublishedFileTitle is called. A part that is present but empty
        // is still sent.
        const bool ok =
            update != 0 && (!file || storage->UpdatePublishedFileFile(update, *file)) &&
            (!preview || storage->UpdatePublishedFilePreviewFile(update, *preview)) &&
            (!title || storage->UpdatePublishedFileTitle(update, *title)) &&
            (!description || storage->UpdatePublishedFileDescription(update, *description)) &&
            (!visibility || storage->UpdatePublishedFileVisibility(update, *visibility)) &&
            (!tags || storage->UpdatePublishedFileTags(update, *tags));
        // Nothing has been committed at this point, and the failure handler runs inside the call.
        if (!ok)
        {
            Warning("StoreWorkshop::UpdatePublishedFile - Invalide update handle");
            OnUpdatePublishedFileFailed(kStoreFail);
            return;
        }
        Begin<UpdatePublishedFileResult>(
            kUpdate,
            [&](IWorkshopStorage& s, auto done)
            { return s.CommitPublishedFileUpdate(update, std::move(done)); },
            &StoreWorkshop::OnUpdatePublishedFileResult,
            &StoreWorkshop::OnUpdatePublishedFileFailed);
        return;
    }
    // Reached without storage: Begin finds none either, logs that and fails with kStoreFail. The
    // lambda only supplies a start of the right type.
    Begin<UpdatePublishedFileResult>(
        kUpdate, [](IWorkshopStorage&, auto) { return StoreCall(0); },
        &StoreWorkshop::OnUpdatePublishedFileResult, &StoreWorkshop::OnUpdatePublishedFileFailed);
}

void StoreWorkshop::EnumerateUserPublishedFiles(uint32_t start)
{
    Begin<EnumerateFilesResult>(
        kEnumeratePublished,
        [&](IWorkshopStorage& s, auto done)
        { return s.EnumerateUserPublishedFiles(start, std::move(done)); },
        &StoreWorkshop::OnEnumerateUserPublishedFilesResult,
        &StoreWorkshop::OnEnumerateUserPublishedFilesFailed);
}

void StoreWorkshop::EnumerateUserSubscribedFiles(uint32_t start)
{
    Begin<EnumerateFilesResult>(
        kEnumerateSubscribed,
        [&](IWorkshopStorage& s, auto done)
        { return s.EnumerateUserSubscribedFiles(start, std::move(done)); },
        &StoreWorkshop::OnEnumerateUserSubscribedFilesResult,
        &StoreWorkshop::OnEnumerateUserSubscribedFilesFailed);
}

// The one operation whose record type makes Deliver fill the failure reason, so GetFailureReason
// is meant for its failed handler.
void StoreWorkshop::GetPublishedFileDetails(PublishedFileId id)
{
    Begin<PublishedFileDetails>(
        kDetails,
        [&](IWorkshopStorage& s, auto done)
        { return s.GetPublishedFileDetails(id, std::move(done)); },
        &StoreWorkshop::OnGetPublishedFileDetailsResult,
        &StoreWorkshop::OnGetPublishedFileDetailsFailed);
}

void StoreWorkshop::UnsubscribePublishedFile(PublishedFileId id)
{
    Begin<SubscriptionResult>(
        kUnsubscribe,
        [&](IWorkshopStorage& s, auto done)
        { return s.UnsubscribePublishedFile(id, std::move(done)); },
        &StoreWorkshop::OnUnsubscribePublishedFileResult,
        &StoreWorkshop::OnUnsubscribePublishedFileFailed);
}

void StoreWorkshop::UGCDownload(UgcHandle file, uint32_t priority)
{
    Begin<DownloadUgcResult>(
        kDownload,
        [&](IWorkshopStorage& s, auto done)
        { return s.UGCDownload(file, priority, std::move(done)); },
        &StoreWorkshop::OnUGCDownloadResult, &StoreWorkshop::OnUGCDownloadFailed);
}

// Without storage the two outputs are left unwritten, so they may be read only after a true
// return.
bool StoreWorkshop::GetUGCDownloadProgress(UgcHandle file, int32_t* downloaded, int32_t* expected)
{
    IWorkshopStorage* storage = Storage();
    if (storage == nullptr)
    {
        Warning(
            "StoreWorkshop::GetUGCDownloadProgress - No interface to the store's remote storage");
        return false;
    }
    return storage->GetUGCDownloadProgress(file, downloaded, expected);
}

int32_t StoreWorkshop::UGCRead(UgcHandle file, void* buffer, int32_t size, uint32_t offset)
{
    IWorkshopStorage* storage = Storage();
    if (storage == nullptr)
    {
        Warning("StoreWorkshop::UGCRead - No interface to the store's remote storage");
        // The return value alone does not tell a missing workshop from a read that gave 0; the log
        // does.
        return 0;
    }
    return storage->UGCRead(file, buffer, size, offset);
}
