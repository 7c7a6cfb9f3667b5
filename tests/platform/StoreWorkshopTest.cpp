// The workshop client base: how answers are checked and dispatched, replaced and cancelled
// calls, updates and a missing workshop.
#include "platform/StoreWorkshop.h"

#include "platform/StoreClient.h"
#include "support/FakeWorkshopStorage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using TestSupport::FakeWorkshopStorage;

namespace
{
// Writes every result and failure it receives as one line.
class RecordingWorkshop : public StoreWorkshop
{
public:
    using StoreWorkshop::StoreWorkshop;
    // In order of arrival. Tests compare the whole list, so an extra answer fails them just as a
    // missing one does.
    std::vector<std::string> heard;

protected:
    // Ids are unsigned 64-bit and cast by the callers, so one above the signed range would be
    // written as negative.
    void Heard(const char* what, int64_t value)
    {
        heard.push_back(std::string(what) + " " + std::to_string(value));
    }
    void OnFileShareResult(const FileShareResult& r) override
    {
        Heard("shared", static_cast<int64_t>(r.file));
    }
    void OnFileShareFailed(int32_t code) override { Heard("share failed", code); }
    void OnPublishWorkshopFileResult(const PublishFileResult& r) override
    {
        Heard("published", static_cast<int64_t>(r.publishedFileId));
    }
    void OnPublishWorkshopFileFailed(int32_t code) override { Heard("publish failed", code); }
    void OnUpdatePublishedFileResult(const UpdatePublishedFileResult& r) override
    {
        Heard("updated", static_cast<int64_t>(r.publishedFileId));
    }
    void OnUpdatePublishedFileFailed(int32_t code) override { Heard("update failed", code); }
    void OnEnumerateUserPublishedFilesResult(const EnumerateFilesResult& r) override
    {
        // Pages are told by the number of results they return, not by the ids in them.
        Heard("published page", r.resultsReturned);
    }
    void OnEnumerateUserPublishedFilesFailed(int32_t code) override
    {
        Heard("published page failed", code);
    }
    void OnEnumerateUserSubscribedFilesResult(const EnumerateFilesResult& r) override
    {
        Heard("subscribed page", r.resultsReturned);
    }
    void OnEnumerateUserSubscribedFilesFailed(int32_t code) override
    {
        Heard("subscribed page failed", code);
    }
    void OnGetPublishedFileDetailsResult(const PublishedFileDetails& r) override
    {
        Heard("details", static_cast<int64_t>(r.publishedFileId));
    }
    void OnGetPublishedFileDetailsFailed(int32_t code) override { Heard("details failed", code); }
    void OnUnsubscribePublishedFileResult(const SubscriptionResult& r) override
    {
        Heard("unsubscribed", static_cast<int64_t>(r.publishedFileId));
    }
    void OnUnsubscribePublishedFileFailed(int32_t code) override
    {
        Heard("unsubscribe failed", code);
    }
    void OnUGCDownloadResult(const DownloadUgcResult& r) override
    {
        Heard("downloaded", r.sizeInBytes);
    }
    void OnUGCDownloadFailed(int32_t code) override { Heard("download failed", code); }
};

// Runs one call against five prepared answers. Each must end in exactly one line heard, success or
// failure, and leave no call pending.
TEST(StoreWorkshop, EveryAnswerIsCheckedTheSameWay)
{
    struct Case
    {
        const char* name;
        // An answer left as {} has no record at all, which is the "no record" case.
        FakeWorkshopStorage::Answer<PublishedFileDetails> answer;
        std::string heard;
        const char* logged;
    };
    // Failing cases also carry a full record with id 9, so only the result code can turn them into
    // failures.
    auto withResult = [](int32_t result)
    {
        FakeWorkshopStorage::Answer<PublishedFileDetails> a;
        a.record = PublishedFileDetails();
        a.record->result = result;
        a.record->publishedFileId = 9;
        return a;
    };
    // The record here is present and says kStoreOK, so the failure can come from the ioFailure
    // flag alone. A base that looked only at the record would report "details 9".
    FakeWorkshopStorage::Answer<PublishedFileDetails> io = withResult(kStoreOK);
    io.ioFailure = true;
    const Case cases[] = {
        {"success", withResult(kStoreOK), "details 9", nullptr},
        {"input/output failure", io, "details failed 37",
         "StoreWorkshop::GetPublishedFileDetails - IO Failure"},
        {"no record",
         {},
         "details failed 2",
         "StoreWorkshop::GetPublishedFileDetails - NULL result returned"},
        {"cancelled by the store", withResult(kStoreCancelled), "details failed 52",
         "StoreWorkshop::GetPublishedFileDetails - Cancelled"},
        {"store failure", withResult(kStoreAccessDenied), "details failed 15",
         "StoreWorkshop::GetPublishedFileDetails - Result code=15"},
    };
    // Switched back on after the loop. The checks between are EXPECTs, which do not leave the test
    // early, so a failed case still reaches that line.
    SetDebugOutputEnabled(false);
    for (const Case& c : cases)
    {
        // A fresh storage, workshop and log for each case, so that no line or message of one case
        // can satisfy the next.
        FakeWorkshopStorage storage;
        storage.details = [&](uint64_t) { return c.answer; };
        RecordingWorkshop workshop(nullptr, &storage);
        TestSupport::LogCapture log;
        workshop.GetPublishedFileDetails(9);
        EXPECT_TRUE(workshop.heard.empty()) << c.name; // answers wait for the pump
        // Delivers the queued answer; the callbacks run inside this call.
        storage.Run();
        EXPECT_EQ(workshop.heard, std::vector<std::string>{c.heard}) << c.name;
        if (c.logged)
        {
            EXPECT_TRUE(log.Contains(c.logged)) << c.name;
        }
        EXPECT_FALSE(workshop.HasPendingCall()) << c.name;
    }
    SetDebugOutputEnabled(true);
}

// The message is compared letter by letter and is spelled "Enumrate", unlike the method's own
// name. Correcting the spelling on one side alone breaks this test.
TEST(StoreWorkshop, SubscribedPageMessagesKeepTheirSpelling)
{
    FakeWorkshopStorage storage;
    storage.enumerateSubscribed = [](uint64_t)
    {
        FakeWorkshopStorage::Answer<EnumerateFilesResult> a;
        a.record = EnumerateFilesResult();
        a.record->result = kStoreCancelled;
        return a;
    };
    RecordingWorkshop workshop(nullptr, &storage);
    TestSupport::LogCapture log;
    workshop.EnumerateUserSubscribedFiles(0);
    storage.Run();
    EXPECT_TRUE(log.Contains("StoreWorkshop::EnumrateUserSubscribedFiles - Cancelled"));
}

TEST(StoreWorkshop, ASecondCallReplacesTheFirstAndCancelAllDropsEverything)
{
    FakeWorkshopStorage storage;
    // The answer repeats the id asked for, so the line heard tells which of several calls was
    // answered.
    storage.details = [](uint64_t id)
    {
        FakeWorkshopStorage::Answer<PublishedFileDetails> a;
        a.record = PublishedFileDetails();
        a.record->result = kStoreOK;
        a.record->publishedFileId = id;
        return a;
    };
    RecordingWorkshop workshop(nullptr, &storage);
    workshop.GetPublishedFileDetails(1);
    // Made before the pump has run, while the first call is still waiting. The first is cancelled,
    // which the storage counts once, and only id 2 is heard.
    workshop.GetPublishedFileDetails(2);
    storage.Run();
    EXPECT_EQ(workshop.heard, std::vector<std::string>{"details 2"});
    EXPECT_EQ(storage.cancelled, 1);

    // Drops "details 2", so that the empty list expected at the end speaks for the cancelled calls
    // alone.
    workshop.heard.clear();
    // Three calls of different kinds wait together; CancelAll has to clear them all, not just the
    // latest.
    workshop.FileShare("custom levels/a.vrk");
    workshop.UGCDownload(3);
    workshop.EnumerateUserPublishedFiles(0);
    EXPECT_TRUE(workshop.HasPendingCall());
    workshop.CancelAll();
    EXPECT_FALSE(workshop.HasPendingCall());
    // Pumping after the cancel shows that no answer was left in the queue to arrive late.
    storage.Run();
    EXPECT_TRUE(workshop.heard.empty());
}

TEST(StoreWorkshop, AnswersNeverReachAWorkshopThatIsGone)
{
    // Declared outside the inner block so that it outlives the workshop, which is destroyed with
    // its call still waiting.
    FakeWorkshopStorage storage;
    {
        RecordingWorkshop workshop(nullptr, &storage);
        workshop.GetPublishedFileDetails(1);
    }
    // Destroying the workshop must itself take the call out of the queue. The pump that follows
    // would otherwise deliver to a destroyed object.
    EXPECT_EQ(storage.queue.GetPendingCount(), 0u);
    storage.Run();
}

TEST(StoreWorkshop, UpdatesSendTheirGivenPartsThenCommit)
{
    FakeWorkshopStorage storage;
    RecordingWorkshop workshop(nullptr, &storage);
    // With no part given, the update is still opened and committed, with nothing sent between.
    workshop.UpdatePublishedFile(12, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                 std::nullopt, std::nullopt);
    EXPECT_EQ(storage.calls, (std::vector<std::string>{"CreatePublishedFileUpdateRequest 12",
                                                       "CommitPublishedFileUpdate 55"}));
    storage.calls.clear();
    // The parts given go out in a fixed order, file, preview, then title; those left as nullopt
    // make no call to the storage.
    workshop.UpdatePublishedFile(12, std::string("f"), std::string("p"), std::string("t"),
                                 std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(storage.calls,
              (std::vector<std::string>{"CreatePublishedFileUpdateRequest 12",
                                        "UpdatePublishedFile f", "UpdatePublishedPreviewFile p",
                                        "UpdatePublishedTitle t", "CommitPublishedFileUpdate 55"}));
    // Two updates were committed with no pump between them, yet one answer is heard. Its 0 is the
    // id in the answer's record, not the 12 passed in.
    storage.Run();
    EXPECT_EQ(workshop.heard, std::vector<std::string>{"updated 0"});

    // A part the store refuses stops the update before it is committed.
    storage.calls.clear();
    workshop.heard.clear();
    // The file is the first part sent, so its refusal ends the update there: the preview "p" is
    // never sent and no commit follows.
    storage.updatePartsSucceed = false;
    TestSupport::LogCapture log;
    SetDebugOutputEnabled(false);
    workshop.UpdatePublishedFile(12, std::string("f"), std::string("p"), std::nullopt, std::nullopt,
                                 std::nullopt, std::nullopt);
    SetDebugOutputEnabled(true);
    EXPECT_EQ(storage.calls, (std::vector<std::string>{"CreatePublishedFileUpdateRequest 12",
                                                       "UpdatePublishedFile f"}));
    // Heard without running the storage: a refused part is reported during the call itself, not
    // through the pump.
    EXPECT_EQ(workshop.heard, std::vector<std::string>{"update failed 2"});
    // The text is matched as it is spelled in the log, "Invalide" included.
    EXPECT_TRUE(log.Contains("StoreWorkshop::UpdatePublishedFile - Invalide update handle"));
}

// Nothing is pumped here, so each failure must be heard before its call returns. All carry code 2,
// the same as an answer without a record.
TEST(StoreWorkshop, WithoutAWorkshopEveryCallFailsAtOnce)
{
    // Replaces the client for the whole process, and is done before the workshop is built, since
    // that one is given no storage of its own.
    SetStoreClient(CreateNoStore());
    RecordingWorkshop workshop;
    SetDebugOutputEnabled(false);
    workshop.FileShare("a");
    workshop.PublishWorkshopFile("a", "b", "t", "d", 0, {}, 0);
    workshop.UpdatePublishedFile(1, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                 std::nullopt, std::nullopt);
    workshop.EnumerateUserPublishedFiles(0);
    workshop.EnumerateUserSubscribedFiles(0);
    workshop.GetPublishedFileDetails(1);
    workshop.UnsubscribePublishedFile(1);
    workshop.UGCDownload(1);
    int32_t a = 5, b = 5;
    EXPECT_FALSE(workshop.GetUGCDownloadProgress(1, &a, &b));
    char buffer[4];
    // A read reports failure as zero bytes read and adds no line to the list heard.
    EXPECT_EQ(workshop.UGCRead(1, buffer, 4, 0), 0);
    SetDebugOutputEnabled(true);
    // One line for each of the eight calls that have a failure callback, in the order they were
    // made.
    EXPECT_EQ(workshop.heard,
              (std::vector<std::string>{"share failed 2", "publish failed 2", "update failed 2",
                                        "published page failed 2", "subscribed page failed 2",
                                        "details failed 2", "unsubscribe failed 2",
                                        "download failed 2"}));
    // Puts the shared client back to none; the probe in StateProbes.cpp looks at it after every
    // test.
    SetStoreClient(nullptr);
}
} // namespace
