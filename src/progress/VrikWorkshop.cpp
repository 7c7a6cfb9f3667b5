// Workshop jobs: publishing, updating, finding a submission and synchronising subscriptions.
#include "progress/VrikWorkshop.h"

#include "graphicsengine/ImageWriter.h"
#include "level/LevelDescription.h"
#include "level/LevelFileHead.h"
#include "progress/CustomLevelLibrary.h"
#include "progress/GameUtil.h"
#include "script/LuaTable.h"
#include "util/FileIO.h"
#include "util/FileSystem.h"
#include "util/Log.h"
#include "util/StringPool.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <memory>

namespace
{
// The same name serves in the import folder, where the picture is written, and in the user folder,
// from which it is uploaded.
constexpr const char* kThumbnail = "thumbnail.bmp";
// Mismatched answers a job takes before it gives the item up.
constexpr int kMaxMismatches = 3;

bool SameTitle(const std::string& a, const std::string& b)
{
    // Compared as wide characters one by one, so "Cave" equals "cAVE" while titles of different
    // length never match. Which letters pair up depends on the C locale in force, through
    // towlower.
    std::wstring x = Filepath::ToWide(a), y = Filepath::ToWide(b);
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
    {
        if (std::towlower(static_cast<wint_t>(x[i])) != std::towlower(static_cast<wint_t>(y[i])))
            return false;
    }
    return true;
}

const char* Plural(size_t count)
{
    return count == 1 ? "" : "s";
}

unsigned long long Id(PublishedFileId id)
{
    return static_cast<unsigned long long>(id);
}

bool WriteWholeFile(const Filepath::Path& path, const std::vector<uint8_t>& bytes)
{
    Filepath::CreateParentDirectories(path);
    return Util::WriteWholeFile(path, bytes.data(), bytes.size());
}
} // namespace

bool IsAcceptableLevelFile(const std::vector<uint8_t>& bytes, const std::string& name,
                           std::string* reason)
{
    std::string why;
    // The limits follow from the size of the bytes at hand. The reason is filled in only on
    // refusal, and the caller may pass null for it.
    if (CheckLevelFileBytes(bytes, name, CustomLevelLibrary::ListingLimits(bytes.size()), &why))
        return true;
    Warning("Workshop: refusing download [%s]: %s", name.c_str(), why.c_str());
    if (reason)
        *reason = why;
    return false;
}

bool VrikWorkshop::CheckLevel(const Filepath::Path& level, std::string* reason)
{
    std::vector<uint8_t> bytes;
    Filepath::Path folder;
    GameUtil::GetLevelDirectory(&folder, GameUtil::LD_User);
    const std::string& fileName = level.GetPath();
    // The name is tested before it is joined to the folder, so a name that fails IsContainedName
    // is not read from disk.
    if (!Filepath::IsContainedName(fileName) || !ReadLevelFileBytes(folder / fileName, bytes))
    {
        if (reason)
            *reason = "it cannot be read";
        return false;
    }
    return CheckLevelFileBytes(bytes, fileName, CustomLevelLibrary::ListingLimits(bytes.size()),
                               reason);
}

// Runs one job at a time. Each public job calls Start, sends a store request and returns; the
// store's answers arrive in the On... methods, which send the next request until Finish calls the
// completion. The handlers compare m_state first, so an answer that does not belong to the running
// job is ignored. m_resultId is what the completion receives, with 0 for failure or nothing found.
VrikWorkshop::VrikWorkshop(IStoreClient* store, LibraryLookup libraries, IWorkshopStorage* storage)
    : StoreWorkshop(store, storage), m_libraries(std::move(libraries))
{
}

VrikWorkshop::~VrikWorkshop()
{
    // A job still running is dropped without its completion being called, since Reset discards it.
    if (m_state != kIdle)
        Printf("Workshop: canceled\n-\n");
    Reset();
}

CustomLevelLibrary* VrikWorkshop::Library(int kind) const
{
    // A lookup given to the constructor replaces the game's own libraries. The result can be null,
    // and callers test for it.
    return m_libraries ? m_libraries(kind) : GameUtil::GetLevelLibrary(kind);
}

Filepath::Path VrikWorkshop::LevelFolder(int kind) const
{
    Filepath::Path folder;
    GameUtil::GetLevelDirectory(&folder, kind);
    return folder;
}

std::string VrikWorkshop::LevelCloudName(const std::string& fileName) const
{
    // The store knows a file by its whole path in the user folder. PublishLevel sends this form
    // and the search for a submission compares with it, so both must build it here.
    return (LevelFolder(GameUtil::LD_User) / fileName).GetPath();
}

Filepath::Path VrikWorkshop::WorkshopFile(const std::string& id) const
{
    return LevelFolder(GameUtil::LD_Workshop) / (id + ".vrk");
}

// ---- Jobs ----

void VrikWorkshop::Start(State state, Completion completion)
{
    // A new job displaces the running one, whose completion is not called.
    if (m_state != kIdle)
        Printf("Workshop: canceled\n-\n");
    // Must come before m_state is assigned, because Reset decides by the old state whether there
    // are thumbnails to delete.
    Reset();
    // Cleared here and not in Reset, which Finish also calls: the refusals and installed ids of a
    // finished job have to stay until they are taken or the next job starts.
    m_refusals.clear();
    m_installedIds.clear();
    m_publishRefusal.clear();
    m_state = state;
    m_completion = std::move(completion);
}

void VrikWorkshop::Reset()
{
    CancelAll();
    m_candidates.clear();
    m_downloads.clear();
    m_installed.clear();
    m_gathered = 0;
    m_levelPath.Clear();
    m_title.clear();
    m_resultId = 0;
    m_knownId = 0;
    m_parts = 0.0f;
    m_completion = nullptr;
    m_removedFiles = false;
    m_mismatches = 0;
    // Only these two jobs write thumbnails. Either folder may hold one, depending on how far the
    // job came.
    if (m_state == kPublishing || m_state == kUpdating)
    {
        for (int kind : {GameUtil::LD_User, GameUtil::LD_Import})
        {
            const Filepath::Path thumbnail = LevelFolder(kind) / kThumbnail;
            // One that stays (warned by Delete) is replaced by the next publish.
            if (Filepath::Exists(thumbnail))
                (void)Filepath::Delete(thumbnail);
        }
    }
    m_state = kIdle;
}

void VrikWorkshop::Finish()
{
    // The completion and the id are taken out before Reset clears them. The call comes last, when
    // the state is idle again, so the completion can start another job.
    Completion completion = std::move(m_completion);
    const PublishedFileId id = m_resultId;
    // Reset leaves m_progress alone, so it reads 100 until another job sets it.
    m_progress = 100.0f;
    Reset();
    Printf("Workshop: done\n-\n");
    if (completion)
        completion(id);
}

void VrikWorkshop::PublishNew(const Filepath::Path& level, Completion completion)
{
    Start(kPublishing, std::move(completion));
    // Set after Start, which clears the path. m_resultId stays 0, and that makes PublishLevel
    // create a new item.
    m_levelPath = level;
    GenerateThumbnail();
}

void VrikWorkshop::PublishUpdate(const Filepath::Path& level, PublishedFileId id,
                                 Completion completion)
{
    Start(kUpdating, std::move(completion));
    // A nonzero id makes PublishLevel update this item. It has to follow Start, whose Reset sets
    // it to 0.
    m_resultId = id;
    m_levelPath = level;
    GenerateThumbnail();
}

void VrikWorkshop::GenerateThumbnail()
{
    // What is published is what its subscribers' games will open: a level this game would
    // refuse to open is not published, nor an update to it.
    std::string why;
    if (!CheckLevel(m_levelPath, &why))
    {
        Warning("Workshop: not publishing [%s]: %s", m_levelPath.GetPath().c_str(), why.c_str());
        m_publishRefusal = why;
        // For an update the id is already set; it is zeroed so that the completion does not take
        // the refusal for success.
        m_resultId = 0;
        Finish();
        return;
    }
    Printf("-\nWorkshop: generating thumbnail\n");
    // OnFileShareResult tells the two uploads apart by this value. If the 100 of an earlier job
    // stayed, the answer for the thumbnail would pass for that of the level, and the level would
    // be published without being uploaded.
    m_progress = 0.0f;
    std::vector<uint8_t> bytes;
    const std::string& fileName = m_levelPath.GetPath();
    bool ok = Filepath::IsContainedName(fileName) &&
              ReadLevelFileBytes(LevelFolder(GameUtil::LD_User) / fileName, bytes);
    const LevelFileLayout layout = ReadLevelFileLayout(bytes.data(), bytes.size());
    // From here on ok gathers each step's outcome, and later steps are skipped once one has
    // failed, down to the single warning below.
    ok = ok && layout.hasPreview && layout.width > 0 && layout.height > 0;
    std::vector<uint8_t> bmp;
    if (ok)
    {
        gfx::RgbaPicture picture;
        picture.width = static_cast<int>(layout.width);
        picture.height = static_cast<int>(layout.height);
        // The preview's pixels are the bytes from pixelOffset up to textOffset, where the text
        // begins.
        picture.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(layout.pixelOffset),
                              bytes.begin() + static_cast<std::ptrdiff_t>(layout.textOffset));
        bmp = gfx::EncodeBmp(picture);
        ok = !bmp.empty();
    }
    const Filepath::Path staging = LevelFolder(GameUtil::LD_Import) / kThumbnail;
    const Filepath::Path upload = LevelFolder(GameUtil::LD_User) / kThumbnail;
    // Written in the import folder and then renamed into place, so a write that fails halfway
    // leaves no partial picture at the path that is uploaded.
    ok = ok && WriteWholeFile(staging, bmp);
    if (ok)
    {
        Filepath::CreateParentDirectories(upload);
        // A thumbnail left by an interrupted publish is ours to replace.
        ok = (!Filepath::Exists(upload) || Filepath::Delete(upload)) &&
             Filepath::Rename(staging, upload);
    }
    if (!ok)
    {
        Warning("Workshop: failed to generate thumbnail");
        m_resultId = 0;
        Finish();
        return;
    }
    // The thumbnail goes up first; its answer starts the upload of the level.
    UploadFile(kThumbnail);
}

void VrikWorkshop::UploadFile(const std::string& name)
{
    Printf("Workshop: uploading [%s]\n", name.c_str());
    FileShare(LevelCloudName(name));
}

void VrikWorkshop::OnFileShareResult(const FileShareResult&)
{
    if (m_state != kPublishing && m_state != kUpdating)
        return;
    // The progress also serves as the step marker. GetProgress holds it at 40 at most while the
    // thumbnail uploads and at 80 at most while the level does, so 40.1 and 80.1 are reached only
    // here. Change these numbers together with those in GetProgress.
    if (m_progress <= 40.0f)
    {
        m_progress = 40.1f;
        UploadFile(m_levelPath.GetPath());
    }
    else
    {
        m_progress = 80.1f;
        PublishLevel();
    }
}

void VrikWorkshop::OnFileShareFailed(int32_t)
{
    if (m_state != kPublishing && m_state != kUpdating)
        return;
    Warning("Workshop: failed to upload [%s]",
            m_progress <= 50.0f ? kThumbnail : m_levelPath.GetPath().c_str());
    m_resultId = 0;
    Finish();
}

void VrikWorkshop::PublishLevel()
{
    CustomLevelLibrary* library = Library(GameUtil::LD_User);
    // The library's entry supplies the title, so a level that is not listed in it cannot be
    // published.
    const CustomLevelEntry* entry = library ? library->FindEntry(m_levelPath.GetAlias()) : nullptr;
    if (entry == nullptr)
    {
        Warning("Workshop: missing level description for [%s]", m_levelPath.GetPath().c_str());
        m_resultId = 0;
        Finish();
        return;
    }
    const std::string file = LevelCloudName(m_levelPath.GetPath());
    const std::string preview = LevelCloudName(kThumbnail);
    const std::string title = Filepath::ToNarrow(entry->name);
    CancelAll();
    // Set by PublishUpdate and 0 for PublishNew. An update sends the file, the preview and the
    // title and passes no value for the rest.
    if (m_resultId != 0)
    {
        Printf("Workshop: publishing [%s] to update workshop file [%llu%s]\n",
               m_levelPath.GetPath().c_str(), Id(m_resultId), ".vrk");
        UpdatePublishedFile(m_resultId, file, preview, title, std::nullopt, std::nullopt,
                            std::nullopt);
        return;
    }
    Printf("Workshop: publishing [%s]\n", m_levelPath.GetPath().c_str());
    const StringPool* strings = StringPool::GetInstance();
    // Without a string pool the item is published with an empty description.
    const std::string description = strings ? strings->Resolve("$00361") : "";
    PublishWorkshopFile(file, preview, title, description, 0, {}, 0);
}

void VrikWorkshop::OnPublishWorkshopFileResult(const PublishFileResult& result)
{
    if (m_state != kPublishing)
        return;
    Printf("Workshop: published [%s] to workshop file [%llu%s]\n", m_levelPath.GetPath().c_str(),
           Id(result.publishedFileId), ".vrk");
    m_resultId = result.publishedFileId;
    // The level remembers its item, so finding it again does not rest on its title.
    CustomLevelLibrary* library = Library(GameUtil::LD_User);
    if (CustomLevelEntry* entry = library ? library->FindEntry(m_levelPath.GetAlias()) : nullptr)
    {
        // FindSubmission reads this back as m_knownId.
        entry->publishedId = m_resultId;
        // An index that cannot be written keeps the id in the library; the level map's next
        // listing writes it and tells the player when it still cannot.
        (void)library->Save();
    }
    Finish();
}

void VrikWorkshop::OnPublishWorkshopFileFailed(int32_t)
{
    if (m_state != kPublishing)
        return;
    Warning("Workshop: failed to publish [%s]", m_levelPath.GetPath().c_str());
    m_resultId = 0;
    Finish();
}

void VrikWorkshop::OnUpdatePublishedFileResult(const UpdatePublishedFileResult& result)
{
    if (m_state != kUpdating)
        return;
    // An answer that names another item counts as failure: waiting for 42 and hearing of 43 gives
    // the completion 0.
    if (result.publishedFileId == m_resultId)
        Printf("Workshop: updated workshop file [%llu%s]\n", Id(m_resultId), ".vrk");
    else
        m_resultId = 0;
    Finish();
}

void VrikWorkshop::OnUpdatePublishedFileFailed(int32_t)
{
    if (m_state != kUpdating)
        return;
    Warning("Workshop: failed to update workshop file [%llu%s]", Id(m_resultId), ".vrk");
    m_resultId = 0;
    Finish();
}

// ---- Finding the player's own submission ----

void VrikWorkshop::FindSubmission(const Filepath::Path& level, Completion completion)
{
    Start(kFinding, std::move(completion));
    CustomLevelLibrary* library = Library(GameUtil::LD_User);
    const CustomLevelEntry* entry = library ? library->FindEntry(level.GetAlias()) : nullptr;
    // Ends at once with id 0, the same result as a search that finds nothing.
    if (entry == nullptr)
    {
        Warning("Workshop: missing level description for [%s]", level.GetPath().c_str());
        Finish();
        return;
    }
    Printf("-\nWorkshop: enumerating submissions\n");
    m_levelPath = level;
    m_title = Filepath::ToNarrow(entry->name);
    // 0 means the level remembers no item; the search then rests on the file name and the title.
    m_knownId = entry->publishedId;
    RequestNextPublishedPage();
}

void VrikWorkshop::RequestNextPublishedPage()
{
    // The whole listing is worth one part: with 100 items m_parts is 101, and 50 gathered give 50
    // * 100 / 100 / 101, about 0.5 percent. m_parts is 0 before the first page. A total of 0 would
    // make the divisor 0, but TakePage ends the listing then.
    m_progress = m_parts == 0.0f ? 0.0f
                                 : static_cast<float>(m_candidates.size()) * 100.0f /
                                       (m_parts - 1.0f) / m_parts;
    // The number gathered so far is the index at which the next page starts.
    EnumerateUserPublishedFiles(static_cast<uint32_t>(m_gathered));
}

void VrikWorkshop::RequestNextSubscribedPage()
{
    m_progress = m_parts == 0.0f ? 0.0f
                                 : static_cast<float>(m_candidates.size()) * 100.0f /
                                       (m_parts - 1.0f) / m_parts;
    EnumerateUserSubscribedFiles(static_cast<uint32_t>(m_gathered));
}

bool VrikWorkshop::TakePage(const EnumerateFilesResult& page)
{
    // The smaller of the announced and the delivered count: 50 announced with 30 ids gives 30, and
    // a negative number gives 0.
    const size_t count =
        std::min<size_t>(std::max(page.resultsReturned, 0), page.publishedFileIds.size());
    for (size_t i = 0; i < count; ++i)
        m_candidates.push_back(page.publishedFileIds[i]);
    // One part for the listing and one for each item, so a total of 3 gives 4 parts. Never below
    // 1, which keeps the later divisions by m_parts defined.
    m_parts = static_cast<float>(std::max(page.totalResultCount, 0)) + 1.0f;
    m_gathered += static_cast<int32_t>(count);
    // An empty page ends the listing: asking again from the same place would never end.
    return count > 0 && m_gathered < page.totalResultCount;
}

void VrikWorkshop::EndOfSubmissionPages()
{
    // Reached after a failed page as well; the search then covers the submissions gathered up to
    // that point.
    Printf("Workshop: searching %u submission%s for matching name [%s]\n",
           static_cast<unsigned>(m_candidates.size()), Plural(m_candidates.size()),
           m_title.c_str());
    CancelAll();
    CheckNextSubmission();
}

void VrikWorkshop::OnEnumerateUserPublishedFilesResult(const EnumerateFilesResult& result)
{
    if (m_state != kFinding)
        return;
    if (TakePage(result))
        RequestNextPublishedPage();
    else
        EndOfSubmissionPages();
}

void VrikWorkshop::OnEnumerateUserPublishedFilesFailed(int32_t)
{
    if (m_state == kFinding)
        EndOfSubmissionPages();
}

void VrikWorkshop::CheckNextSubmission()
{
    // Called again after each details answer, so the first match ends the search and the remaining
    // candidates are not asked for.
    if (m_resultId != 0)
    {
        Printf("Workshop: found existing submission [%llu%s]\n", Id(m_resultId), ".vrk");
        Finish();
        return;
    }
    if (!m_candidates.empty())
    {
        // With 4 parts and 3 candidates left this is 25 percent, with 1 left 75.
        m_progress = (m_parts - static_cast<float>(m_candidates.size())) * 100.0f / m_parts;
        // The candidate stays at the front until its answer arrives; the handlers read it there
        // and then remove it.
        GetPublishedFileDetails(m_candidates.front());
        return;
    }
    Printf("Workshop: no existing submissions found\n");
    Finish();
}

// ---- Synchronising subscriptions ----

void VrikWorkshop::SyncSubscriptions(Completion completion)
{
    Start(kSynchronising, std::move(completion));
    Printf("-\nWorkshop: enumerating subscriptions\n");
    RequestNextSubscribedPage();
}

void VrikWorkshop::EndOfSubscriptionPages(bool removeFiles)
{
    Printf("Workshop: %u subscription%s\n", static_cast<unsigned>(m_candidates.size()),
           Plural(m_candidates.size()));
    CancelAll();
    // Not after a failed listing: the list may then be incomplete, and files of items still
    // subscribed would be deleted as unsubscribed.
    if (removeFiles)
        RemoveUnsubscribedFiles();
    // Comes after the removal, because the details answers empty m_candidates, which the removal
    // compares with.
    RequestNextSubscribedDetails();
}

void VrikWorkshop::OnEnumerateUserSubscribedFilesResult(const EnumerateFilesResult& result)
{
    if (m_state != kSynchronising)
        return;
    if (TakePage(result))
        RequestNextSubscribedPage();
    else
        EndOfSubscriptionPages(true);
}

void VrikWorkshop::OnEnumerateUserSubscribedFilesFailed(int32_t)
{
    if (m_state == kSynchronising)
        EndOfSubscriptionPages(false);
}

void VrikWorkshop::RemoveUnsubscribedFiles()
{
    const Filepath::Path folder = LevelFolder(GameUtil::LD_Workshop);
    for (const FileListEntry& file : Filepath::ListFilesInFolder(folder, ".vrk"))
    {
        // Downloads are saved under their decimal id, so item 123 owns the file named 123.
        const bool subscribed =
            std::any_of(m_candidates.begin(), m_candidates.end(),
                        [&](PublishedFileId id) { return std::to_string(id) == file.name; });
        if (subscribed)
            continue;
        Printf("Workshop: removing unsubscribed local file [%s]\n", file.filename.c_str());
        // A file that stays (warned by Delete) is listed until the next sync removes it.
        (void)Filepath::Delete(folder / file.filename);
        // Makes InstallUpdates bring the library up to date even when nothing was downloaded.
        m_removedFiles = true;
    }
}

void VrikWorkshop::RequestNextSubscribedDetails()
{
    // All details are in, so the downloads they queued begin.
    if (m_candidates.empty())
    {
        CancelAll();
        DownloadNext();
        return;
    }
    // An item counts 100 once its details are known, less 75 while its download is still queued.
    // With 4 parts, 2 candidates left and 1 download queued: (200 - 75) / 4 = 31.25.
    m_progress = ((m_parts - static_cast<float>(m_candidates.size())) * 100.0f -
                  static_cast<float>(m_downloads.size()) * 75.0f) /
                 m_parts;
    GetPublishedFileDetails(m_candidates.front());
}

void VrikWorkshop::OnGetPublishedFileDetailsResult(const PublishedFileDetails& result)
{
    if (m_state != kFinding && m_state != kSynchronising)
        return;
    // The answer is matched with the front candidate, so an answer with none waiting is ignored.
    if (m_candidates.empty())
        return;
    const PublishedFileId id = m_candidates.front();
    if (m_state == kFinding)
    {
        // While searching, an answer about another item is not asked for again; the candidate is
        // dropped unmatched.
        if (id == result.publishedFileId)
        {
            // The player's own item of this level: the one the level remembers, or one
            // published from the same file under the same title (letter case aside).
            const bool known = m_knownId != 0 && id == m_knownId;
            const bool sameLevel = result.fileName == LevelCloudName(m_levelPath.GetPath()) &&
                                   SameTitle(m_title, result.title);
            if (known || sameLevel)
                m_resultId = id;
        }
        m_candidates.pop_front();
        CheckNextSubmission();
        return;
    }
    if (id != result.publishedFileId)
    {
        // An answer about another item: ask again, a few times, then give this one up.
        if (++m_mismatches >= kMaxMismatches)
        {
            m_mismatches = 0;
            m_candidates.pop_front();
        }
        RequestNextSubscribedDetails();
        return;
    }
    // A right answer clears the count, so mismatches add up only over one item.
    m_mismatches = 0;
    const std::string text = std::to_string(id);
    CustomLevelLibrary* library = Library(GameUtil::LD_Workshop);
    const CustomLevelEntry* entry = library ? library->FindEntry(text) : nullptr;
    const Filepath::Path local = WorkshopFile(text);
    uint64_t size = 0;
    // The entry's timestamp, the file's presence and its size must all agree. A file that was
    // deleted or has another length is therefore fetched again even though the timestamp matches.
    const bool upToDate = entry && entry->timestamp == result.timeUpdated &&
                          Util::FileSizeOf(local, &size) &&
                          size == static_cast<uint64_t>(std::max(result.fileSize, 0));
    if (upToDate)
        Printf("Workshop: local file [%s%s] is up to date\n", text.c_str(), ".vrk");
    else if (result.file != 0)
        m_downloads.push_back({text, result.file, result.timeUpdated, result.title});
    else
        Refuse({text, 0, result.timeUpdated, result.title}, "it names no level file");
    m_candidates.pop_front();
    RequestNextSubscribedDetails();
}

void VrikWorkshop::OnGetPublishedFileDetailsFailed(int32_t code)
{
    if (m_state != kFinding && m_state != kSynchronising)
        return;
    if (m_candidates.empty())
        return;
    // A submission whose details cannot be had is passed over and the search goes on.
    if (m_state == kFinding)
    {
        m_candidates.pop_front();
        CheckNextSubmission();
        return;
    }
    const PublishedFileId id = m_candidates.front();
    const std::string text = std::to_string(id);
    // Other failures leave the local file in place, so a store that cannot answer for the moment
    // does not cost the player a level.
    if (code == kStoreFileNotFound || code == kStoreAccessDenied)
    {
        const Filepath::Path local = WorkshopFile(text);
        if (Filepath::Exists(local))
        {
            Printf("Workshop: removing deleted or access revoked local file [%s%s]\n", text.c_str(),
                   ".vrk");
            // A file that stays (warned by Delete) is listed until the next sync removes it.
            (void)Filepath::Delete(local);
            m_removedFiles = true;
        }
    }
    if (code == kStoreFileNotFound)
    {
        Printf("Workshop: unsubscribing deleted file [%s%s]\n", text.c_str(), ".vrk");
        // Half of this item's part; with 4 parts that is 12.5 percent. The next details request
        // computes the progress anew.
        m_progress += 50.0f / m_parts;
        // The item stays at the front, since the unsubscribe handlers remove it. Removing it here
        // too would make them drop the next item unseen.
        UnsubscribePublishedFile(id);
        return;
    }
    // An item the store refused (its file names no content, say) is told after the sync.
    if (!GetFailureReason().empty())
        Refuse({text, 0, 0, std::string()}, GetFailureReason());
    m_candidates.pop_front();
    RequestNextSubscribedDetails();
}

void VrikWorkshop::OnUnsubscribePublishedFileResult(const SubscriptionResult&)
{
    if (m_state != kSynchronising)
        return;
    // The answer is about the item just asked for; it is done with either way.
    if (!m_candidates.empty())
        m_candidates.pop_front();
    RequestNextSubscribedDetails();
}

void VrikWorkshop::OnUnsubscribePublishedFileFailed(int32_t)
{
    if (m_state != kSynchronising)
        return;
    // A failed unsubscribe does not stop the sync; the item is dropped from this run all the same.
    if (!m_candidates.empty())
    {
        Warning("Workshop: failed to unsubscribe [%llu%s]", Id(m_candidates.front()), ".vrk");
        m_candidates.pop_front();
    }
    RequestNextSubscribedDetails();
}

void VrikWorkshop::DownloadNext()
{
    // Each download's outcome, good or bad, comes back here, so one bad item does not keep the
    // others from being installed.
    if (m_downloads.empty())
    {
        InstallUpdates();
        return;
    }
    const Download& job = m_downloads.front();
    Printf("Workshop: downloading [%s%s]\n", job.id.c_str(), ".vrk");
    // Each queued download still owes 75 of its part: 4 parts and 2 downloads give (400 - 150) / 4
    // = 62.5.
    m_progress = (m_parts * 100.0f - static_cast<float>(m_downloads.size()) * 75.0f) / m_parts;
    UGCDownload(job.file);
}

void VrikWorkshop::OnUGCDownloadResult(const DownloadUgcResult& result)
{
    if (m_state != kSynchronising || m_downloads.empty())
        return;
    // Copied because the queue's element goes with the pop, while the job is needed to the end. It
    // is popped before any way out, or DownloadNext would request it again.
    Download job = m_downloads.front();
    m_downloads.pop_front();
    if (job.file != result.file)
    {
        // Content other than asked for: this item is not installed rather than asked for again.
        Warning("Workshop: failed to download [%s%s]", job.id.c_str(), ".vrk");
        Refuse(job, "the store sent other content");
        DownloadNext();
        return;
    }
    // The size is signed; zero and negative values end here, before the conversions to size_t
    // below.
    if (result.sizeInBytes <= 0)
    {
        Refuse(job, "it is empty");
        DownloadNext();
        return;
    }
    const std::string name = job.id + ".vrk";
    // What the store says of the size is checked before a byte is read, and the read stops
    // at what it said.
    if (static_cast<size_t>(result.sizeInBytes) > CustomLevelLibrary::kMaxLevelFileSize)
    {
        Warning("Workshop: refusing download [%s]: it is too large (%d bytes; at most %zu)",
                name.c_str(), result.sizeInBytes, CustomLevelLibrary::kMaxLevelFileSize);
        // Shifting by 20 gives whole megabytes, rounded down.
        Refuse(job, "it is too large (" + std::to_string(result.sizeInBytes >> 20) +
                        " MB; a level has at most " +
                        std::to_string(CustomLevelLibrary::kMaxLevelFileSize >> 20) + " MB)");
        DownloadNext();
        return;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(result.sizeInBytes));
    size_t got = 0;
    // A read may return less than was asked for: 1000 bytes arriving as 600 and 400 are read at
    // offsets 0 and 600. A result of 0 or less ends the loop.
    while (got < bytes.size())
    {
        const int32_t n =
            UGCRead(job.file, bytes.data() + got, static_cast<int32_t>(bytes.size() - got),
                    static_cast<uint32_t>(got));
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    // Cut to what arrived, so the comparison below detects a short download.
    bytes.resize(got);
    const Filepath::Path local = WorkshopFile(job.id);
    std::string reason;
    // The file is written only after the length and the content have passed, so a download refused
    // by these checks leaves an earlier local copy untouched.
    if (bytes.size() < static_cast<size_t>(result.sizeInBytes))
    {
        Warning("Workshop: corrupted download for [%s%s]", job.id.c_str(), ".vrk");
        Refuse(job, "the download was cut short");
    }
    else if (!IsAcceptableLevelFile(bytes, name, &reason))
    {
        Warning("Workshop: refusing download [%s]: not a level file", name.c_str());
        Refuse(job, "it is not a level the game can open: " + reason);
    }
    else if (!WriteWholeFile(local, bytes))
    {
        Warning("Workshop: failed to write local file [%s]", name.c_str());
        Refuse(job, "it could not be saved");
    }
    else
        m_installed.push_back(job);
    DownloadNext();
}

void VrikWorkshop::OnUGCDownloadFailed(int32_t code)
{
    if (m_state != kSynchronising || m_downloads.empty())
        return;
    // A copy, because the pop below destroys the element while the refusal still needs its id and
    // title.
    const Download job = m_downloads.front();
    Warning("Workshop: failed to download [%s%s]", job.id.c_str(), ".vrk");
    m_downloads.pop_front();
    switch (code)
    {
    case kStoreLimitExceeded:
        Refuse(job, "it is too large for the workshop");
        break;
    case kStoreAccessDenied:
        Refuse(job, "its content is not a plain file in the workshop folder");
        break;
    case kStoreFileNotFound:
        Refuse(job, "its content is missing from the workshop");
        break;
    default:
        Refuse(job, "the store could not fetch it (code " + std::to_string(code) + ")");
        break;
    }
    DownloadNext();
}

void VrikWorkshop::Refuse(const Download& job, const std::string& reason)
{
    m_refusals.push_back({job.id, job.title, reason});
}

std::vector<VrikWorkshop::Refusal> VrikWorkshop::TakeRefusals()
{
    // The swap hands the list over and leaves the member empty, so each refusal is told once. What
    // is not taken is lost when the next job starts.
    std::vector<Refusal> refusals;
    refusals.swap(m_refusals);
    return refusals;
}

void VrikWorkshop::InstallUpdates()
{
    CustomLevelLibrary* library = Library(GameUtil::LD_Workshop);
    // A sync that changed no file leaves the library and its index alone.
    if ((!m_installed.empty() || m_removedFiles) && library != nullptr)
    {
        Printf("Workshop: installing updates\n");
        // An updated item is read again from its new file. What the player had of it (the
        // treats won, whether it was seen) is kept while its treats are the same ones.
        std::map<std::string, CustomLevelEntry> before;
        for (const Download& job : m_installed)
        {
            // Copied before RemoveEntry, as the pointer is of no use once the entry is gone. An
            // item installed for the first time has nothing to copy.
            if (const CustomLevelEntry* entry = library->FindEntry(job.id))
                before[job.id] = *entry;
            library->RemoveEntry(job.id);
        }
        std::vector<FileListEntry> files =
            Filepath::ListFilesInFolder(LevelFolder(GameUtil::LD_Workshop), ".vrk");
        library->ImportFolder(files);
        for (const Download& job : m_installed)
        {
            CustomLevelEntry* entry = library->FindEntry(job.id);
            // An item that the import did not list stays out of m_installedIds.
            if (!entry)
            {
                Warning("Workshop: failed to install [%s%s]", job.id.c_str(), ".vrk");
                continue;
            }
            // The next sync compares this with the store's time of update; without it the item
            // would be downloaded again at each sync.
            entry->timestamp = job.updated;
            entry->isNew = true;
            m_installedIds.push_back(job.id);
            // A first install ends here, still marked as new.
            auto old = before.find(job.id);
            if (old == before.end())
                continue;
            // With the same treats the old record and the old isNew come back, so a level already
            // seen is not shown as new again.
            if (KeepsProgress(old->second, *entry))
            {
                entry->collectibles = old->second.collectibles;
                entry->isNew = old->second.isNew;
                Printf("Workshop: [%s%s] was updated; the treats won in it are kept\n",
                       job.id.c_str(), ".vrk");
            }
            else
                Printf("Workshop: [%s%s] was updated with other treats; it starts afresh\n",
                       job.id.c_str(), ".vrk");
        }
        // The level map lists the downloads next, which writes the index and tells the player
        // when it cannot.
        (void)library->Save();
    }
    // A sync sets no m_resultId, so its completion receives 0.
    Finish();
}

bool VrikWorkshop::KeepsProgress(const CustomLevelEntry& before, const CustomLevelEntry& after)
{
    // The progress on a level is which of its treats were won, recorded by their place in the
    // level's list and their blueprint; another list would credit treats the level no longer
    // has, or the wrong ones.
    if (before.collectibles.size() != after.collectibles.size())
        return false;
    // The order counts: treats A, B against B, A are different lists. Two empty lists are equal
    // and keep the progress.
    for (size_t i = 0; i < before.collectibles.size(); ++i)
        if (before.collectibles[i].blueprint != after.collectibles[i].blueprint)
            return false;
    return true;
}

std::vector<std::string> VrikWorkshop::TakeInstalled()
{
    // Handed over and emptied like the refusals; a second call returns nothing.
    std::vector<std::string> ids;
    ids.swap(m_installedIds);
    return ids;
}

float VrikWorkshop::GetProgress()
{
    switch (m_state)
    {
    case kPublishing:
    case kUpdating:
    {
        // Moves the bar a little with each call, so its speed depends on how often this is polled.
        // From 0 towards 40 the step is 0.5 at first, 0.25 at 20 and at least 0.05 near the end.
        // The cap at the upper bound keeps a poll from entering the next step, which
        // OnFileShareResult relies on.
        auto creep = [this](float from, float to)
        {
            const float step = std::max(0.05f, (to - m_progress) * 0.5f / (to - from));
            m_progress = std::min(to, m_progress + step);
        };
        if (m_progress <= 40.0f)
            creep(0.0f, 40.0f);
        else if (m_progress <= 80.0f)
            creep(40.0f, 80.0f);
        else if (m_progress < 90.0f)
            creep(80.0f, 90.0f);
        return m_progress;
    }
    case kSynchronising:
        // True only while downloads run; during the details phase candidates are still waiting.
        if (!m_downloads.empty() && m_candidates.empty() && m_parts > 0.0f)
        {
            int32_t downloaded = 0, expected = 0;
            // Added to the returned value and not stored, so repeated calls do not pile up. With 4
            // parts, a base of 62.5 and half the file loaded: 62.5 + 0.5 * 75 / 4 = 71.875. A full
            // file gives 81.25, which is where DownloadNext continues.
            if (GetUGCDownloadProgress(m_downloads.front().file, &downloaded, &expected) &&
                expected != 0)
                return m_progress + static_cast<float>(downloaded) * 75.0f /
                                        static_cast<float>(expected) / m_parts;
        }
        return m_progress;
    default:
        return m_progress;
    }
}
