// Workshop jobs of the level map: publish a custom level, update it, find the player's own
// submission of it, and keep the subscribed levels on disk in the workshop folder. One job at
// a time; every job ends in its completion, called once with a published-file id (0: none).
#pragma once

#include "platform/StoreWorkshop.h"
#include "util/Filepath.h"

#include <functional>
#include <list>
#include <string>
#include <vector>

class CustomLevelLibrary;

class VrikWorkshop final : public StoreWorkshop
{
public:
    enum State
    {
        kIdle = 0,
        kPublishing = 1,
        kUpdating = 2,
        kFinding = 3,
        kSynchronising = 4,
    };
    using Completion = std::function<void(PublishedFileId id)>;
    // The custom-level library of a folder kind (0 the player's levels, 4 the workshop's).
    using LibraryLookup = std::function<CustomLevelLibrary*(int kind)>;

    // Without a lookup the level manager's libraries are used (GameUtil::GetLevelLibrary).
    // `storage` replaces the store's workshop (tests).
    explicit VrikWorkshop(IStoreClient* store = nullptr, LibraryLookup libraries = {},
                          IWorkshopStorage* storage = nullptr);
    ~VrikWorkshop() override;

    // A level designation: its alias text is the level's key in the custom library, its path
    // text the level file's name in "CLOUD:Custom Levels\". Each start cancels a running job
    // (whose completion is then never called).
    void PublishNew(const Filepath::Path& level, Completion completion);
    void PublishUpdate(const Filepath::Path& level, PublishedFileId id, Completion completion);
    void FindSubmission(const Filepath::Path& level, Completion completion);
    void SyncSubscriptions(Completion completion);
    // Percentage for the dialog; asked every frame.
    float GetProgress();
    State GetState() const { return m_state; }

    // A subscribed level the last sync did not install: its id, its title as the store gave
    // it, and why (for the player).
    struct Refusal
    {
        std::string id;
        std::string title;
        std::string reason;
    };
    // The refusals of the last sync, once; a new job starts a new list.
    std::vector<Refusal> TakeRefusals();

private:
    struct Download
    {
        std::string id; // the published-file id in decimal
        UgcHandle file = 0;
        uint32_t updated = 0;
        std::string title;
    };
    // Logs and keeps a download that is not installed.
    void Refuse(const Download& job, const std::string& reason);

    void Start(State state, Completion completion);
    void Reset();
    void Finish();
    CustomLevelLibrary* Library(int kind) const;
    Filepath::Path LevelFolder(int kind) const;
    std::string LevelCloudName(const std::string& fileName) const;

    void GenerateThumbnail();
    void UploadFile(const std::string& name);
    void PublishLevel();
    void RequestNextPublishedPage();
    void RequestNextSubscribedPage();
    // One enumeration page; answers whether more pages are wanted.
    bool TakePage(const EnumerateFilesResult& page);
    void EndOfSubmissionPages();
    void EndOfSubscriptionPages(bool removeFiles);
    void CheckNextSubmission();
    void RemoveUnsubscribedFiles();
    void RequestNextSubscribedDetails();
    void DownloadNext();
    void InstallUpdates();
    // The item's level file in the workshop folder.
    Filepath::Path WorkshopFile(const std::string& id) const;

    void OnFileShareResult(const FileShareResult& result) override;
    void OnFileShareFailed(int32_t code) override;
    void OnPublishWorkshopFileResult(const PublishFileResult& result) override;
    void OnPublishWorkshopFileFailed(int32_t code) override;
    void OnUpdatePublishedFileResult(const UpdatePublishedFileResult& result) override;
    void OnUpdatePublishedFileFailed(int32_t code) override;
    void OnEnumerateUserPublishedFilesResult(const EnumerateFilesResult& result) override;
    void OnEnumerateUserPublishedFilesFailed(int32_t code) override;
    void OnEnumerateUserSubscribedFilesResult(const EnumerateFilesResult& result) override;
    void OnEnumerateUserSubscribedFilesFailed(int32_t code) override;
    void OnGetPublishedFileDetailsResult(const PublishedFileDetails& result) override;
    void OnGetPublishedFileDetailsFailed(int32_t code) override;
    void OnUnsubscribePublishedFileResult(const SubscriptionResult& result) override;
    void OnUnsubscribePublishedFileFailed(int32_t code) override;
    void OnUGCDownloadResult(const DownloadUgcResult& result) override;
    void OnUGCDownloadFailed(int32_t code) override;

    LibraryLookup m_libraries;
    State m_state = kIdle;
    std::list<PublishedFileId> m_candidates;
    std::list<Download> m_downloads;
    std::list<Download> m_installed;
    int32_t m_gathered = 0;
    Filepath::Path m_levelPath;
    std::string m_title;
    PublishedFileId m_resultId = 0;
    PublishedFileId m_knownId = 0; // the level's item as its library entry remembers it
    float m_progress = 0.0f;
    float m_parts = 0.0f;
    Completion m_completion;
    bool m_removedFiles = false;
    int m_mismatches = 0;
    std::vector<Refusal> m_refusals;
};

// True when a level file's bytes hold a level the game may load: a believable preview head,
// then Lua text (not compiled bytecode) that runs in the data mode, under a listing's limits for
// one file (CustomLevelLibrary::ListingLimits), and defines "Level". A level over the caps
// (CheckLevelLimits) is refused as well. Why not, in `reason` when given.
[[nodiscard]] bool IsAcceptableLevelFile(const std::vector<uint8_t>& bytes, const std::string& name,
                                         std::string* reason = nullptr);
