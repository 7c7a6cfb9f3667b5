// A workshop storage for tests: records every call and answers on the next Run with what the
// test's responder gives (by default a successful record).
#pragma once

#include "platform/WorkshopStorage.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport
{
// Stands in for the store in two steps. A call that takes a callback goes through Call, which logs
// it, works out its answer at once and queues the delivery, so the callback fires only when the
// test calls Run. The update setters, the progress query and the reads answer directly and never
// touch the queue. A test sets the responders before the code under test makes its calls, then
// runs the queue and compares the log.
class FakeWorkshopStorage : public IWorkshopStorage
{
public:
    // What one call answers: a record or none, and whether the store failed to read its data.
    template <class Record> struct Answer
    {
        // Left empty, it reaches the callback as a null pointer; ioFailure is passed beside it
        // independently, so a test can combine the two freely.
        std::optional<Record> record;
        bool ioFailure = false;
    };
    // The argument is the number the call was made with, or 0 for sharing and publishing, which
    // have only text to go by. A responder left unset means the successful default built in Call.
    template <class Record> using Responder = std::function<Answer<Record>(uint64_t argument)>;

    StoreCallQueue queue;
    // The setters are logged here too, in order with the queued calls, for example
    // "UpdatePublishedTitle Castle" for a title of Castle.
    std::vector<std::string> calls; // "Name argument", in call order
    Responder<FileShareResult> fileShare;
    Responder<PublishFileResult> publish;
    Responder<UpdatePublishedFileResult> commit;
    Responder<EnumerateFilesResult> enumeratePublished; // argument: start index
    Responder<EnumerateFilesResult> enumerateSubscribed;
    Responder<EnumerateFilesResult> enumerateWorkshop; // every item the user may see
    Responder<PublishedFileDetails> details;           // argument: id
    Responder<SubscriptionResult> unsubscribe;
    Responder<DownloadUgcResult> download; // argument: content handle
    // Takes the handle, buffer, size and offset in that order and returns the value UGCRead gives
    // back; unset, each read returns 0 and leaves the buffer untouched.
    std::function<int32_t(UgcHandle, void*, int32_t, uint32_t)> read;
    // One switch for all the update setters: when false they still log their call but report
    // failure.
    bool updatePartsSucceed = true;

    void Run() { queue.Run(); }

    uint32_t GetAppId() const override { return 7; }
    StoreCall FileShare(const std::string& name, StoreResultCallback<FileShareResult> done) override
    {
        return Call("FileShare " + name, 0, fileShare, std::move(done));
    }
    StoreCall PublishWorkshopFile(const PublishRequest& request,
                                  StoreResultCallback<PublishFileResult> done) override
    {
        // The log line carries just the file name, so the whole request is copied here for tests
        // that check its other fields. A later publish overwrites it.
        lastPublish = request;
        return Call("PublishWorkshopFile " + request.file, 0, publish, std::move(done));
    }
    uint64_t CreatePublishedFileUpdateRequest(PublishedFileId id) override
    {
        calls.push_back("CreatePublishedFileUpdateRequest " + std::to_string(id));
        // Id 0 is refused with handle 0. Other ids all share handle 55, so a commit on it is
        // logged as "CommitPublishedFileUpdate 55" whichever item was opened.
        return id == 0 ? 0 : 55;
    }
    bool UpdatePublishedFileFile(uint64_t, const std::string& v) override
    {
        return Part("File " + v);
    }
    bool UpdatePublishedFilePreviewFile(uint64_t, const std::string& v) override
    {
        return Part("PreviewFile " + v);
    }
    bool UpdatePublishedFileTitle(uint64_t, const std::string& v) override
    {
        return Part("Title " + v);
    }
    bool UpdatePublishedFileDescription(uint64_t, const std::string& v) override
    {
        return Part("Description " + v);
    }
    bool UpdatePublishedFileVisibility(uint64_t, int32_t v) override
    {
        return Part("Visibility " + std::to_string(v));
    }
    bool UpdatePublishedFileTags(uint64_t, const std::vector<std::string>&) override
    {
        // The tags themselves are not logged, just that they were set.
        return Part("Tags");
    }
    StoreCall
    CommitPublishedFileUpdate(uint64_t update,
                              StoreResultCallback<UpdatePublishedFileResult> done) override
    {
        return Call("CommitPublishedFileUpdate " + std::to_string(update), update, commit,
                    std::move(done));
    }
    StoreCall EnumerateUserPublishedFiles(uint32_t start,
                                          StoreResultCallback<EnumerateFilesResult> done) override
    {
        return Call("EnumerateUserPublishedFiles " + std::to_string(start), start,
                    enumeratePublished, std::move(done));
    }
    StoreCall EnumerateUserSubscribedFiles(uint32_t start,
                                           StoreResultCallback<EnumerateFilesResult> done) override
    {
        return Call("EnumerateUserSubscribedFiles " + std::to_string(start), start,
                    enumerateSubscribed, std::move(done));
    }
    StoreCall
    EnumeratePublishedWorkshopFiles(uint32_t start,
                                    StoreResultCallback<EnumerateFilesResult> done) override
    {
        return Call("EnumeratePublishedWorkshopFiles " + std::to_string(start), start,
                    enumerateWorkshop, std::move(done));
    }
    StoreCall GetPublishedFileDetails(PublishedFileId id,
                                      StoreResultCallback<PublishedFileDetails> done) override
    {
        return Call("GetPublishedFileDetails " + std::to_string(id), id, details, std::move(done));
    }
    StoreCall SubscribePublishedFile(PublishedFileId id,
                                     StoreResultCallback<SubscriptionResult> done) override
    {
        // An empty responder is passed, so subscribing always succeeds and cannot be scripted,
        // unlike unsubscribing.
        return Call("SubscribePublishedFile " + std::to_string(id), id,
                    Responder<SubscriptionResult>(), std::move(done));
    }
    StoreCall UnsubscribePublishedFile(PublishedFileId id,
                                       StoreResultCallback<SubscriptionResult> done) override
    {
        return Call("UnsubscribePublishedFile " + std::to_string(id), id, unsubscribe,
                    std::move(done));
    }
    StoreCall UGCDownload(UgcHandle file, uint32_t,
                          StoreResultCallback<DownloadUgcResult> done) override
    {
        return Call("UGCDownload " + std::to_string(file), file, download, std::move(done));
    }
    bool GetUGCDownloadProgress(UgcHandle, int32_t* downloaded, int32_t* expected) override
    {
        *downloaded = 0;
        *expected = 0;
        // Reports no progress at all times, even while a download is queued.
        return false;
    }
    int32_t UGCRead(UgcHandle file, void* buffer, int32_t size, uint32_t offset) override
    {
        return read ? read(file, buffer, size, offset) : 0;
    }
    void CancelCall(StoreCall call) override
    {
        // Counts just the calls the queue agreed to cancel; a refused cancel leaves the number as
        // it was.
        if (queue.Cancel(call))
            ++cancelled;
    }

    PublishRequest lastPublish;
    int cancelled = 0;

private:
    bool Part(const std::string& text)
    {
        calls.push_back("UpdatePublished" + text);
        return updatePartsSucceed;
    }
    template <class Record>
    StoreCall Call(const std::string& text, uint64_t argument, const Responder<Record>& responder,
                   StoreResultCallback<Record> done)
    {
        calls.push_back(text);
        // The answer is fixed now, not on Run: changing a responder, or data it reads, after the
        // call does not alter what is delivered.
        Answer<Record> answer;
        if (responder)
            answer = responder(argument);
        else
        {
            // A blank record marked as a success; its other fields keep their defaults, so code
            // that needs an id or a list from it needs a responder.
            answer.record = Record();
            answer.record->result = kStoreOK;
        }
        // The closure owns copies of the answer and the callback, since the locals are gone by the
        // time Run delivers.
        return queue.Post(
            [answer, done = std::move(done)]
            {
                if (done)
                    done(answer.record ? &*answer.record : nullptr, answer.ioFailure);
            });
    }
};
} // namespace TestSupport
