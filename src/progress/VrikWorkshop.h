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
struct CustomLevelEntry;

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
    // The items whose level files the last sync wrote (new or updated), once: pictures made
    // from their old files are stale.
    std::vector<std::string> TakeInstalled();
    // Why the last publish or update was refused before anything was sent (the level does not
    // open, CheckLevel); empty when it was not.
    const std::string& GetPublishRefusal() const { return m_publishRefusal; }

    // Whether the player's level (a designation as PublishNew takes) opens as opening reads it
    // (CheckLevelFileBytes under a listing's limits for one file, as the subscribers' games
    // check a download), and why not.
    [[nodiscard]] static bool CheckLevel(const Filepath::Path& level, std::string* reason);
    // Whether a subscriber keeps what they won in a level across an update from `before` to
    // `after`: only while its treats are the same, in the same order.
    static bool KeepsProgress(const CustomLevelEntry& before, const CustomLevelEntry& after);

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
    std::vector<std::string> m_installedIds;
    std::string m_publishRefusal;
};

// True when a level file's bytes hold a level the game opens, as CheckLevelFileBytes reads them
// under a listing's limits for one file (CustomLevelLibrary::ListingLimits): its text, the data
// mode, the version, the caps and the tables a level is built from. Why not, in `reason` when
// given, for a person ("line 80: unexpected symbol near 'x'").
[[nodiscard]] bool IsAcceptableLevelFile(const std::vector<uint8_t>& bytes, const std::string& name,
                                         std::string* reason = nullptr);
