// The local store's workshop folder: items, shared content, subscriptions and downloads.
#include "platform/LocalWorkshop.h"

#include "script/DataMode.h"
#include "script/LuaTable.h"
#include "util/AtomicFile.h"
#include "util/BoundedRead.h"
#include "util/FolderAccess.h"
#include "util/Log.h"
#include "util/Timer.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Answers workshop calls from plain files: an item is items/<id>/item.lua, and its level and
// preview are files in content/ named by a hash of their bytes. The store calls queue their work
// through Answer, so results reach the caller's callback only when the queue is run, and the work
// sees the folder as it is then. Publishing copies cloud files into content/, reserves an id,
// records it as this user's and then writes the item. Later reads go through ReadItem, which
// remembers parsed items by file stamp. The subscribed and published ids live in the user's
// folder, apart from the shared one, and decide what this user owns. A download only measures a
// content file; UGCRead then reads it piece by piece.
bool IsSafeLocalStoreName(const std::string& name);

namespace
{
// The lowest id a publish hands out. Item folders with smaller numbers are still listed and read.
constexpr PublishedFileId kFirstItemId = 100000;

// Seconds since 1970, cut to the 32 bits item times are kept in; as an unsigned value that lasts
// until 2106.
uint32_t Now()
{
    return static_cast<uint32_t>(std::time(nullptr));
}

// FNV-1a over the whole content, so equal bytes get the same handle and share one file. The result
// is never 0, because 0 means "no content" in items and when content is removed.
UgcHandle ContentHandle(const std::vector<uint8_t>& bytes)
{
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h ? h : 1;
}

// Fixed width with leading zeros, so each handle has exactly one file name: 255 becomes
// "00000000000000ff". ParseHex accepts only this length.
std::string Hex(uint64_t value)
{
    // Sixteen digits and the terminating null.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

// Returns 0 for text that is not exactly 16 hex digits. Sixteen zeros also give 0, so a caller
// that must tell the two apart has to look at the text itself.
uint64_t ParseHex(const std::string& text)
{
    // The length check keeps the value within 64 bits; the digit check shuts out the sign, spaces
    // and "0x" that strtoull would accept.
    if (text.size() != 16 || !std::all_of(text.begin(), text.end(), ::isxdigit))
        return 0;
    return std::strtoull(text.c_str(), nullptr, 16);
}

// Strict where strtoull is lax: digits only, and nothing above `max`. On failure *out is left as
// it was.
bool ParseDecimal(const std::string& text, uint64_t max, uint64_t* out)
{
    // Twenty digits is the length of the largest 64-bit value, 18446744073709551615.
    if (text.empty() || text.size() > 20 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // strtoull sets errno on overflow but does not clear it on success, so an old error would
    // otherwise fail a good number. 99999999999999999999 passes the length check and is caught
    // here.
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno != 0 || value > max)
        return false;
    *out = value;
    return true;
}

// A missing, malformed or too large number reads as 0; it is not clamped to `max`. With a `max` of
// 100, "250" gives 0.
uint64_t GetDecimal(LuaTable& table, const char* key, uint64_t max)
{
    std::string text;
    uint64_t value = 0;
    if (table.GetRawString(key, &text) && ParseDecimal(text, max, &value))
        return value;
    return 0;
}

// Reads the keys "1", "2", ... of the table now pushed and stops at the first gap, so entries "1",
// "2" and "4" give two strings. Both the count and the length of each string are bounded, as the
// file may come from someone else.
std::vector<std::string> ReadStringList(LuaTable& table, size_t most, size_t length)
{
    std::vector<std::string> list;
    for (size_t i = 1; i <= most; ++i)
    {
        std::string text;
        if (!table.GetRawString(std::to_string(i).c_str(), &text))
            break;
        list.push_back(text.substr(0, length));
    }
    return list;
}

// The counterpart of ReadStringList: the keys are the strings "1", "2", ..., not Lua integers, and
// they must stay without gaps or the reader stops early.
void WriteStringList(LuaTable& table, const char* name, const std::vector<std::string>& list)
{
    table.NewTable(name);
    table.PushTable(name);
    int i = 1;
    for (const std::string& text : list)
        table.SetString(std::to_string(i++).c_str(), text.c_str());
    table.PopTable();
}

// Reads a data file of this store in `folder`: text only, no libraries, bounded. `exists` tells
// a missing file from a refused one.
bool LoadData(const std::string& folder, const std::string& name, size_t maxSize, LuaTable& table,
              bool* exists)
{
    std::vector<uint8_t> bytes;
    const Util::ReadRefusal refusal = Util::ReadFileInFolder(folder, name, bytes, maxSize);
    *exists = refusal != Util::ReadRefusal::Missing;
    if (refusal != Util::ReadRefusal::None)
    {
        // A missing file is normal on first use and is not logged; a file that is there but
        // refused is.
        if (*exists)
            Warning("Store: not reading %s/%s: %s", folder.c_str(), name.c_str(),
                    Util::DescribeRefusal(refusal));
        return false;
    }
    return table.LoadDataBuffer(reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                                (folder + "/" + name).c_str());
}

// The limits of one item file: a store writes a short table of strings.
Script::DataLimits ItemLimits()
{
    // An item file can be written by anyone who shares the workshop folder, so its parsing is
    // bounded in instructions, memory, time and the amount of data walked.
    Script::DataLimits limits;
    limits.maxInstructions = 200'000;
    limits.maxMemory = 4u << 20;
    limits.maxSeconds = LocalWorkshop::kItemReadSeconds;
    limits.maxWalkEntries = 20'000;
    limits.maxWalkBytes = 1u << 20;
    return limits;
}

// A refusal's reason as the player sees it: one line, not too long.
std::string ShortReason(std::string reason)
{
    // Each control byte becomes one space, so a line break in a parser message cannot split the
    // notice or the log line.
    for (char& c : reason)
        if (static_cast<unsigned char>(c) < ' ')
            c = ' ';
    // 157 bytes and three dots make exactly 160.
    if (reason.size() > 160)
        reason = reason.substr(0, 157) + "...";
    return reason;
}

// Writes the global table `name` to `path`, making the folders on the way. An error in making them
// is not looked at here, since the write that follows then fails and reports it.
bool SaveData(const std::string& path, LuaTable& table, const char* name)
{
    std::string text;
    if (!table.WriteTable(text, name))
        return false;
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    return Util::WriteFileAtomically(path, text.data(), text.size());
}
} // namespace

// SetFolder sets m_folder and so comes before any use of the workshop. The two id lists come from
// the user folder. Work queued later holds `this`, so the object must live for as long as its
// queue can still run that work.
LocalWorkshop::LocalWorkshop(StoreCallQueue& calls, std::string cloudFolder, std::string userFolder,
                             std::string workshopFolder, uint64_t userId)
    : m_calls(calls), m_cloud(std::move(cloudFolder)), m_user(std::move(userFolder)),
      m_userId(userId)
{
    SetFolder(workshopFolder);
    LoadSubscriptions();
    LoadPublished();
}

// Drops what was remembered of the old folder, since the same id or handle may stand for another
// file in the new one. Subscriptions and published ids stay: they belong to the user folder.
// Queued work builds its paths when it runs, so it uses the new folder.
void LocalWorkshop::SetFolder(const std::string& workshopFolder)
{
    m_folder = workshopFolder;
    m_known.clear();
    m_downloaded.clear();
    m_downloadOrder.clear();
    std::error_code error;
    fs::create_directories(fs::path(m_folder) / "items", error);
    fs::create_directories(fs::path(m_folder) / "content", error);
}

// The full path, for making, writing and removing an item's folder. Reads use ItemFile with
// m_folder instead.
std::string LocalWorkshop::ItemFolder(PublishedFileId id) const
{
    return (fs::path(m_folder) / "items" / std::to_string(id)).string();
}

// Relative to m_folder, because OpenInFolder takes the folder and the name inside it separately.
std::string LocalWorkshop::ItemFile(PublishedFileId id)
{
    return "items/" + std::to_string(id) + "/item.lua";
}

// Relative to m_folder, like ItemFile. Since the name is built from a number, text in an item file
// cannot steer the path: handle 255 is content/00000000000000ff.
std::string LocalWorkshop::ContentFile(UgcHandle handle)
{
    return "content/" + Hex(handle);
}

// The full path, used for writing content.
std::string LocalWorkshop::ContentPath(UgcHandle handle) const
{
    return (fs::path(m_folder) / ContentFile(handle)).string();
}

// Queues `work` and hands its record to `done`. The work runs even when `done` is empty, since it
// may change files. The record is a local of the queued call: a callback that needs it later must
// copy it. ioFailure stays false unless the work sets it.
template <class Record, class Work>
StoreCall LocalWorkshop::Answer(StoreResultCallback<Record> done, Work work)
{
    return m_calls.Post(
        [done = std::move(done), work = std::move(work)]() mutable
        {
            bool ioFailure = false;
            const Record record = work(ioFailure);
            if (done)
                done(&record, ioFailure);
        });
}

// ---- Content ----

int32_t LocalWorkshop::ShareCloudFile(const std::string& cloudName, UgcHandle* handle,
                                      int64_t* size)
{
    // Copies a cloud file into the content folder and gives its handle and size. Both outputs are
    // set only once the file has been read, so callers look at the result first.
    if (!IsSafeLocalStoreName(cloudName))
        return kStoreInvalidParam;
    std::vector<uint8_t> bytes;
    switch (Util::ReadFileInFolder(m_cloud, cloudName, bytes, kMaxContentSize))
    {
    case Util::ReadRefusal::None:
        break;
    case Util::ReadRefusal::TooLarge:
        return kStoreLimitExceeded;
    case Util::ReadRefusal::Failed:
        return kStoreIOFailure;
    // Missing files and the other refusals, such as something that is not a regular file, are all
    // answered as not found.
    default:
        return kStoreFileNotFound;
    }
    *handle = ContentHandle(bytes);
    *size = static_cast<int64_t>(bytes.size());
    // Content named by its handle is written once; whatever else lies under the name (another
    // size, a link, a pipe) is replaced.
    Util::FileStamp stamp;
    // A file of the right size under this handle is left alone, so sharing the same bytes twice
    // writes them once.
    if (Util::StampFileInFolder(m_folder, ContentFile(*handle), &stamp) !=
            Util::ReadRefusal::None ||
        stamp.size != bytes.size())
    {
        if (!Util::WriteFileAtomically(ContentPath(*handle), bytes.data(), bytes.size()))
            return kStoreIOFailure;
    }
    return kStoreOK;
}

// Shares the file when the queue runs, so it is the cloud file's content at that moment that
// counts, not at the time of the call.
StoreCall LocalWorkshop::FileShare(const std::string& cloudName,
                                   StoreResultCallback<FileShareResult> done)
{
    return Answer<FileShareResult>(std::move(done),
                                   [this, cloudName](bool& ioFailure)
                                   {
                                       FileShareResult r;
                                       int64_t size = 0;
                                       r.result = ShareCloudFile(cloudName, &r.file, &size);
                                       ioFailure = r.result == kStoreIOFailure;
                                       r.fileName = cloudName;
                                       return r;
                                   });
}

// ---- Items ----

std::vector<PublishedFileId> LocalWorkshop::ListItemIds() const
{
    std::vector<PublishedFileId> ids;
    // By the names of the item folders alone, within a listing's budget: others fill this
    // folder.
    Util::FileDescriptor folder(Util::OpenDiskFolder(m_folder + "/items", false));
    // A folder that cannot be opened gives an empty list, the same as a workshop without items.
    if (!folder.IsOpen())
        return ids;
    // The directory comes in no useful order, so far more names than are returned are let through
    // before the newest are picked: ten times the limit.
    Util::ListingBudget budget;
    budget.maxEntries = budget.maxKept = 10 * kMaxListedItems;
    auto itemName = [](const char* name, unsigned char, void*)
    {
        uint64_t id = 0;
        // Only whole decimal numbers count as item folders, and 0 is left out because it stands
        // for "no item".
        return ParseDecimal(name, UINT64_MAX, &id) && id != 0;
    };
    const Util::FolderListing listing = Util::ListFolderAt(folder.Get(), budget, itemName, nullptr);
    if (!listing.complete)
        Warning("Store: the listing of the workshop folder stopped (%s)", listing.stopped.c_str());
    for (const std::string& name : listing.names)
    {
        // The filter could only say yes or no, so the number is parsed again here.
        uint64_t id = 0;
        if (ParseDecimal(name, UINT64_MAX, &id))
            ids.push_back(id);
    }
    // Ascending order is relied on elsewhere: publishing takes ids.back() as the highest id, and
    // the enumeration of the whole workshop reverses the list to get the newest first.
    std::sort(ids.begin(), ids.end());
    // The newest are kept: ids grow with each publish.
    if (ids.size() > kMaxListedItems)
    {
        Warning("Store: the workshop folder lists %zu items; only the newest %zu are listed",
                ids.size(), kMaxListedItems);
        // Cuts from the front, where the smallest ids are: three ids over the limit drop the three
        // oldest.
        ids.erase(ids.begin(), ids.end() - static_cast<std::ptrdiff_t>(kMaxListedItems));
    }
    return ids;
}

// Reads one item, from memory if its file has not changed. With no item returned, *broken tells
// the cases apart: false means there is no item.lua, true that there is one but it was refused.
// `refusal` may be null.
std::optional<PublishedFileDetails> LocalWorkshop::ReadItem(PublishedFileId id, bool* broken,
                                                            std::string* refusal)
{
    *broken = false;
    // Stands in for a null `refusal`, so the code below can write to it without checking.
    std::string ignored;
    if (!refusal)
        refusal = &ignored;
    refusal->clear();
    Util::ReadRefusal opened = Util::ReadRefusal::None;
    // The stamp and the bytes are both taken from this one descriptor, so they describe the same
    // file even if item.lua is replaced meanwhile.
    const int fd = Util::OpenInFolder(m_folder, ItemFile(id), &opened);
    Util::FileStamp stamp;
    if (fd < 0 || !Util::StampOf(fd, &stamp))
    {
        if (fd >= 0)
            ::close(fd);
        *broken = opened != Util::ReadRefusal::Missing;
        if (*broken)
            *refusal = std::string("item.lua: ") + Util::DescribeRefusal(opened);
        return std::nullopt;
    }
    std::optional<PublishedFileDetails> item;
    // Refusals are remembered as well: a broken item is parsed again only when its file changes,
    // and is logged once for each such parse.
    if (auto known = m_known.find(id); known != m_known.end() && known->second.stamp == stamp)
    {
        item = known->second.item;
        *refusal = known->second.refusal;
    }
    else if (m_listingSpent >= kListingReadSeconds)
        *refusal = "not read: reading the workshop took too long";
    else
    {
        // The budget is checked before a parse and charged after it, so the last item may run past
        // it by its own reading time. An item turned away over the budget is not put in m_known,
        // as nothing was learnt about its file.
        const double start = GetThreadProcessorSeconds();
        item = ParseItem(id, fd, refusal);
        m_listingSpent += GetThreadProcessorSeconds() - start;
        // Room is made only for a new id; replacing the entry of a known one does not grow the
        // map.
        if (m_known.size() >= kMaxKnownItems && m_known.count(id) == 0)
            m_known.erase(m_known.begin());
        // Stored before the owner is adjusted below. Ownership is worked out again on each read,
        // because m_published can change while the file does not.
        m_known[id] = KnownItem{stamp, item, *refusal};
        if (!item)
            Warning("Store: workshop item %llu refused: %s", static_cast<unsigned long long>(id),
                    refusal->c_str());
    }
    ::close(fd);
    *broken = !item;
    // Clearing the owner here lets callers compare it with m_userId: a hidden item that merely
    // claims to be this user's stays hidden.
    if (item && item->owner == m_userId && !IsMine(id))
        item->owner = 0; // it names this user, but this store did not publish it
    return item;
}

// Parses and checks item.lua from the open descriptor, which stays the caller's to close. The
// level file, a given preview and the id must be right or the item is refused; other fields fall
// back to empty, zero or a bounded value.
std::optional<PublishedFileDetails> LocalWorkshop::ParseItem(PublishedFileId id, int fd,
                                                             std::string* refusal) const
{
    std::vector<uint8_t> bytes;
    if (const Util::ReadRefusal read = Util::ReadOpenFile(fd, bytes, kMaxItemFileSize);
        read != Util::ReadRefusal::None)
    {
        *refusal = std::string("item.lua: ") + Util::DescribeRefusal(read);
        return std::nullopt;
    }
    LuaTable table;
    // Runs under the limits of ItemLimits; passing one fails the load, and the reason is cut to
    // one short line for the player.
    if (!table.LoadDataBuffer(reinterpret_cast<const char*>(bytes.data()), bytes.size(), "item.lua",
                              ItemLimits()))
    {
        *refusal = ShortReason(table.GetLastError());
        return std::nullopt;
    }
    // The id in the file must be that of its folder, so an item folder copied under another number
    // is refused rather than shown twice.
    if (!table.PushTable("Item") || GetDecimal(table, "id", UINT64_MAX) != id)
    {
        *refusal = "item.lua holds no item of this id";
        return std::nullopt;
    }
    PublishedFileDetails item;
    item.result = kStoreOK;
    item.publishedFileId = id;
    item.owner = GetDecimal(table, "owner", UINT64_MAX);
    table.GetRawString("author", &item.ownerName);
    // The min matters: resize to the limit alone would pad a shorter name with null bytes.
    item.ownerName.resize(std::min(item.ownerName.size(), kMaxAuthor));
    item.consumerAppId = static_cast<uint32_t>(GetDecimal(table, "app", UINT32_MAX));
    table.GetRawString("title", &item.title);
    table.GetRawString("description", &item.description);
    table.GetRawString("filename", &item.fileName);
    item.title.resize(std::min(item.title.size(), kMaxTitle));
    item.description.resize(std::min(item.description.size(), kMaxDescription));
    // The content an item names is a file of the content folder by that name: anything else
    // ("../../etc/passwd") names nothing this store gives out, and the item is refused.
    std::string text;
    // A missing name and a malformed one both end as 0 and are refused, since an item without a
    // level file is of no use.
    item.file = table.GetRawString("file", &text) ? ParseHex(text) : 0;
    if (item.file == 0)
    {
        *refusal = "its level file is not a content of the workshop";
        return std::nullopt;
    }
    if (table.GetRawString("preview", &text))
    {
        item.preview = ParseHex(text);
        // ParseHex gives 0 both for bad text and for the sixteen zeros WriteItem stores when there
        // is no preview. Comparing with Hex(0) refuses only the first.
        if (item.preview == 0 && text != Hex(0))
        {
            *refusal = "its preview is not a content of the workshop";
            return std::nullopt;
        }
    }
    // A size beyond kMaxContentSize reads as 0. These are just the sizes the item states; a
    // download measures the content file itself.
    item.fileSize = static_cast<int32_t>(GetDecimal(table, "filesize", kMaxContentSize));
    item.previewFileSize = static_cast<int32_t>(GetDecimal(table, "previewsize", kMaxContentSize));
    item.timeCreated = static_cast<uint32_t>(GetDecimal(table, "created", UINT32_MAX));
    item.timeUpdated = static_cast<uint32_t>(GetDecimal(table, "updated", UINT32_MAX));
    int visibility = 0;
    table.GetInt("visibility", &visibility);
    // Anything but 0, 1 or 2 becomes 2, the value that hides an item from all but its owner, so an
    // unknown setting never shows an item.
    item.visibility = visibility >= 0 && visibility <= 2 ? visibility : 2;
    if (table.PushTable("tags"))
    {
        item.tags = ReadStringList(table, kMaxTags, kMaxTagLength);
        table.PopTable();
    }
    return item;
}

// Ownership rests on this user's own published list, not on the owner field, which any item file
// can fill with any id.
bool LocalWorkshop::IsMine(PublishedFileId id) const
{
    return std::find(m_published.begin(), m_published.end(), id) != m_published.end();
}

// Writes the fields ParseItem reads, in the same form: numbers as decimal strings, handles as 16
// hex digits. Only visibility is a real number. A field added here must be read there too.
bool LocalWorkshop::WriteItem(const PublishedFileDetails& item) const
{
    LuaTable table;
    table.CreateState({});
    table.NewTable("Item");
    table.PushTable("Item");
    auto set = [&](const char* key, const std::string& value)
    { table.SetString(key, value.c_str()); };
    set("id", std::to_string(item.publishedFileId));
    set("owner", std::to_string(item.owner));
    set("author", item.ownerName);
    set("app", std::to_string(item.consumerAppId));
    set("title", item.title);
    set("description", item.description);
    set("filename", item.fileName);
    set("file", Hex(item.file));
    set("filesize", std::to_string(item.fileSize));
    set("preview", Hex(item.preview));
    set("previewsize", std::to_string(item.previewFileSize));
    set("created", std::to_string(item.timeCreated));
    set("updated", std::to_string(item.timeUpdated));
    const int visibility = item.visibility;
    table.SetInt("visibility", &visibility);
    // Tags are cut to the limits the reader applies, so what is written is read back whole.
    std::vector<std::string> tags(item.tags.begin(),
                                  item.tags.begin() + std::min(item.tags.size(), kMaxTags));
    for (std::string& tag : tags)
        tag.resize(std::min(tag.size(), kMaxTagLength));
    WriteStringList(table, "tags", tags);
    table.PopTable();
    return SaveData(ItemFolder(item.publishedFileId) + "/item.lua", table, "Item");
}

// The request is copied into the queued work, so the caller need not keep it. The content is
// shared first: a missing or too large cloud file fails the call before an id is taken.
StoreCall LocalWorkshop::PublishWorkshopFile(const PublishRequest& request,
                                             StoreResultCallback<PublishFileResult> done)
{
    return Answer<PublishFileResult>(
        std::move(done),
        [this, request](bool& ioFailure)
        {
            PublishFileResult r;
            PublishedFileDetails item;
            int64_t size = 0;
            r.result = ShareCloudFile(request.file, &item.file, &size);
            item.fileSize = static_cast<int32_t>(size);
            // The preview is optional; without one item.preview keeps its default.
            if (r.result == kStoreOK && !request.preview.empty())
            {
                r.result = ShareCloudFile(request.preview, &item.preview, &size);
                item.previewFileSize = static_cast<int32_t>(size);
            }
            if (r.result != kStoreOK)
            {
                ioFailure = r.result == kStoreIOFailure;
                return r;
            }
            // Ids are taken by creating the item's folder, which fails when another store
            // sharing the folder took the same id first.
            const std::vector<PublishedFileId> ids = ListItemIds();
            // One above the highest listed id, but at least kFirstItemId: an empty folder gives
            // 100000, a highest id of 100041 gives 100042, and a highest of 57 gives 100000.
            PublishedFileId id =
                ids.empty() ? kFirstItemId : std::max(ids.back() + 1, kFirstItemId);
            bool reserved = false;
            // The step to the next id runs only after a failed try. The break on success skips it,
            // so `id` is still the reserved one after the loop.
            for (int attempt = 0; attempt < 100 && !reserved; ++attempt, ++id)
            {
                if (mkdir(ItemFolder(id).c_str(), 0755) == 0)
                {
                    reserved = true;
                    break;
                }
                // Only a taken id is worth another try; a full disk or missing rights would fail
                // for the next id as well.
                if (errno != EEXIST)
                    break;
            }
            if (!reserved)
            {
                ioFailure = true;
                r.result = kStoreIOFailure;
                return r;
            }
            item.result = kStoreOK;
            item.publishedFileId = id;
            item.owner = m_userId;
            // The author source is asked only here, once an id is reserved. For the local store
            // that may read the login name, which no other step should cause.
            item.ownerName = m_author ? m_author().substr(0, kMaxAuthor) : std::string();
            item.consumerAppId = request.consumerAppId;
            item.title = request.title.substr(0, kMaxTitle);
            item.description = request.description.substr(0, kMaxDescription);
            item.fileName = request.file;
            item.timeCreated = item.timeUpdated = Now();
            // A bad value in a request becomes 0, unlike in ParseItem, where an unreadable setting
            // in a file hides the item.
            item.visibility =
                request.visibility >= 0 && request.visibility <= 2 ? request.visibility : 0;
            item.tags = request.tags;
            // The id is this store's before the item is written: an item with the id never
            // shows without its owner known.
            m_published.push_back(id);
            // The order matters: WriteItem runs only if the id list was saved, so no item is
            // written that this store would not know as its own.
            if (!SavePublished() || !WriteItem(item))
            {
                // Takes back the id pushed just above, so IsMine does not hold for an item that
                // was never finished, then removes its folder.
                m_published.pop_back();
                std::error_code error;
                fs::remove_all(ItemFolder(id), error);
                ioFailure = true;
                r.result = kStoreIOFailure;
                return r;
            }
            r.result = kStoreOK;
            r.publishedFileId = id;
            return r;
        });
}

// Opens a set of changes kept in memory until the commit. Neither the item nor its owner is looked
// at here; the commit does that. An id of 0 gives the handle 0, meaning failure.
uint64_t LocalWorkshop::CreatePublishedFileUpdateRequest(PublishedFileId id)
{
    if (id == 0)
        return 0;
    const uint64_t handle = m_nextUpdate++;
    m_updates[handle].id = id;
    return handle;
}

// Defines one setter for each part of an update. It only records the value; a part never set
// leaves the item's field as it is, and a second call replaces the first. It returns false for a
// handle that was never opened or is already committed.
#define VRIK_UPDATE_PART(Name, Type, field)                                                        \
    bool LocalWorkshop::Name(uint64_t update, Type value)                                          \
    {                                                                                              \
        auto it = m_updates.find(update);                                                          \
        if (it == m_updates.end())                                                                 \
            return false;                                                                          \
        it->second.field = value;                                                                  \
        return true;                                                                               \
    }
VRIK_UPDATE_PART(UpdatePublishedFileFile, const std::string&, file)
VRIK_UPDATE_PART(UpdatePublishedFilePreviewFile, const std::string&, preview)
VRIK_UPDATE_PART(UpdatePublishedFileTitle, const std::string&, title)
VRIK_UPDATE_PART(UpdatePublishedFileDescription, const std::string&, description)
VRIK_UPDATE_PART(UpdatePublishedFileVisibility, int32_t, visibility)
VRIK_UPDATE_PART(UpdatePublishedFileTags, const std::vector<std::string>&, tags)
#undef VRIK_UPDATE_PART

StoreCall
LocalWorkshop::CommitPublishedFileUpdate(uint64_t update,
                                         StoreResultCallback<UpdatePublishedFileResult> done)
{
    auto it = m_updates.find(update);
    // An unknown handle returns 0 and queues nothing, so `done` is never called.
    if (it == m_updates.end())
        return 0;
    // The parts leave m_updates before the work is queued, so a handle commits once and later
    // setters cannot alter an update under way.
    PendingUpdate parts = std::move(it->second);
    m_updates.erase(it);
    return Answer<UpdatePublishedFileResult>(
        std::move(done),
        [this, parts](bool& ioFailure)
        {
            UpdatePublishedFileResult r;
            r.publishedFileId = parts.id;
            bool broken = false;
            std::optional<PublishedFileDetails> item = ReadItem(parts.id, &broken);
            if (!item)
            {
                r.result = broken ? kStoreFail : kStoreFileNotFound;
                return r;
            }
            // Checked after the read, so a missing or broken item is reported as such and not as a
            // lack of rights.
            if (!IsMine(parts.id))
            {
                r.result = kStoreAccessDenied;
                return r;
            }
            // Kept so that the replaced content can be removed at the end, after item.lua names
            // the new one.
            const UgcHandle oldFile = item->file;
            const UgcHandle oldPreview = item->preview;
            int64_t size = 0;
            if (parts.file)
            {
                r.result = ShareCloudFile(*parts.file, &item->file, &size);
                item->fileSize = static_cast<int32_t>(size);
                item->fileName = *parts.file;
            }
            // Stops on a failed share. kStoreFail is let through because ShareCloudFile never
            // returns it, so here it does not mean that the share failed.
            if (r.result != kStoreFail && r.result != kStoreOK)
                return r;
            if (parts.preview)
            {
                r.result = ShareCloudFile(*parts.preview, &item->preview, &size);
                item->previewFileSize = static_cast<int32_t>(size);
                if (r.result != kStoreOK)
                    return r;
            }
            if (parts.title)
                item->title = parts.title->substr(0, kMaxTitle);
            if (parts.description)
                item->description = parts.description->substr(0, kMaxDescription);
            // A value out of range is ignored and the old visibility stays.
            if (parts.visibility && *parts.visibility >= 0 && *parts.visibility <= 2)
                item->visibility = *parts.visibility;
            if (parts.tags)
                item->tags = *parts.tags;
            // Every update moves the time on, so a copy made before it is never current.
            item->timeUpdated = std::max(Now(), item->timeUpdated + 1);
            // Up to here the item on disk is unchanged. If the write fails, the old content has
            // not been removed and the old item still works.
            if (!WriteItem(*item))
            {
                ioFailure = true;
                r.result = kStoreIOFailure;
                return r;
            }
            // What the item named before and names no more goes, once the item names the new.
            for (const UgcHandle old : {oldFile, oldPreview})
                if (old != item->file && old != item->preview)
                    RemoveUnusedContent(old);
            r.result = kStoreOK;
            return r;
        });
}

// Removes a content file once no listed item names it, as its level or as its preview. Handle 0
// stands for an absent preview and needs nothing.
void LocalWorkshop::RemoveUnusedContent(UgcHandle handle)
{
    if (handle == 0)
        return;
    // Identical bytes share one file: content another item names (or may name, when its item
    // cannot be read) stays.
    for (const PublishedFileId id : ListItemIds())
    {
        bool broken = false;
        // An item skipped because the reading time ran out also counts as broken, so lack of time
        // keeps content rather than removing it.
        const std::optional<PublishedFileDetails> other = ReadItem(id, &broken);
        if (broken || (other && (other->file == handle || other->preview == handle)))
            return;
    }
    // Only a regular file of this folder's own content folder goes: no link is followed, the
    // folder's or the file's.
    std::error_code error;
    const fs::path folder = fs::path(m_folder) / "content";
    const fs::path path = folder / Hex(handle);
    if (!fs::is_directory(fs::symlink_status(folder, error)) ||
        !fs::is_regular_file(fs::symlink_status(path, error)))
        return;
    // A failure is ignored: the update itself is done, and only an unused file stays behind.
    fs::remove(path, error);
}

namespace
{
// `start` is an index into the list, not a page number. With 7 ids and a start of 5, at most ids 5
// and 6 are returned, with a total of 7. A start past the end is no error and gives an empty page.
EnumerateFilesResult Page(const std::vector<PublishedFileId>& all, uint32_t start)
{
    EnumerateFilesResult r;
    r.result = kStoreOK;
    r.totalResultCount = static_cast<int32_t>(all.size());
    for (size_t i = start;
         i < all.size() && r.publishedFileIds.size() < IWorkshopStorage::kPageSize; ++i)
        r.publishedFileIds.push_back(all[i]);
    r.resultsReturned = static_cast<int32_t>(r.publishedFileIds.size());
    return r;
}
} // namespace

// Enumerations read the folder's names only: no item is read until its details are asked for.
StoreCall LocalWorkshop::EnumerateUserPublishedFiles(uint32_t start,
                                                     StoreResultCallback<EnumerateFilesResult> done)
{
    // The first page begins a new listing. This happens at the call itself, before the queued work
    // runs.
    if (start == 0)
        StartListing();
    return Answer<EnumerateFilesResult>(std::move(done),
                                        [this, start](bool&)
                                        {
                                            std::vector<PublishedFileId> mine;
                                            // Filtered before paging, so `start` and the total
                                            // count only this user's items. They come oldest
                                            // first.
                                            for (PublishedFileId id : ListItemIds())
                                                if (IsMine(id))
                                                    mine.push_back(id);
                                            return Page(mine, start);
                                        });
}

// Every item of the folder, newest first; an item this user may not see answers its details
// with kStoreAccessDenied.
StoreCall
LocalWorkshop::EnumeratePublishedWorkshopFiles(uint32_t start,
                                               StoreResultCallback<EnumerateFilesResult> done)
{
    if (start == 0)
        StartListing();
    return Answer<EnumerateFilesResult>(std::move(done),
                                        [this, start](bool&)
                                        {
                                            std::vector<PublishedFileId> all = ListItemIds();
                                            // ListItemIds is ascending, so 100000, 100001, 100002
                                            // becomes 100002, 100001, 100000.
                                            std::reverse(all.begin(), all.end());
                                            return Page(all, start);
                                        });
}

StoreCall
LocalWorkshop::EnumerateUserSubscribedFiles(uint32_t start,
                                            StoreResultCallback<EnumerateFilesResult> done)
{
    if (start == 0)
        StartListing();
    // Pages through the list in the order of subscribing. The items are not looked at, so an id
    // whose item is gone is still listed.
    return Answer<EnumerateFilesResult>(std::move(done), [this, start](bool&)
                                        { return Page(m_subscriptions, start); });
}

// Gives the item, or a record with the reason why not: no item.lua, a refused one, or an item
// hidden from this user.
StoreCall LocalWorkshop::GetPublishedFileDetails(PublishedFileId id,
                                                 StoreResultCallback<PublishedFileDetails> done)
{
    return Answer<PublishedFileDetails>(
        std::move(done),
        [this, id](bool&)
        {
            bool broken = false;
            std::string refusal;
            std::optional<PublishedFileDetails> item = ReadItem(id, &broken, &refusal);
            // Set up for the failure cases, so that an answer without an item still carries its id
            // and the refusal.
            PublishedFileDetails r;
            r.publishedFileId = id;
            r.refusal = refusal;
            if (!item)
                r.result = broken ? kStoreFail : kStoreFileNotFound;
            else if (item->visibility == 2 && item->owner != m_userId)
                r.result = kStoreAccessDenied;
            else
                r = *item;
            return r;
        });
}

// ---- Subscriptions ----

namespace
{
// Ids kept in a store file of the user (subscriptions, published items).
constexpr size_t kMaxUserIds = 10000;

// The decimal ids of a list read by a store: zero, repeated and unreadable entries left out.
std::vector<PublishedFileId> ReadIdList(const std::string& folder, const char* file,
                                        const char* name)
{
    std::vector<PublishedFileId> ids;
    LuaTable table;
    bool exists = false;
    // A missing or refused file, or one without the table, simply gives an empty list.
    if (!LoadData(folder, file, LocalWorkshop::kMaxUserFileSize, table, &exists) ||
        !table.PushTable(name))
        return ids;
    for (const std::string& text : ReadStringList(table, kMaxUserIds, 20))
    {
        uint64_t id = 0;
        // The search keeps the first of repeated ids and with it the order of the file.
        if (ParseDecimal(text, UINT64_MAX, &id) && id != 0 &&
            std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    return ids;
}

// Replaces the whole file. Ids are written as strings, the form ReadIdList expects.
bool WriteIdList(const std::string& path, const char* name, const std::vector<PublishedFileId>& ids)
{
    LuaTable table;
    table.CreateState({});
    std::vector<std::string> list;
    // New ids are added at the end, so a list that is too long loses its oldest: with 10005 ids
    // the writing starts at index 5.
    for (size_t i = ids.size() > kMaxUserIds ? ids.size() - kMaxUserIds : 0; i < ids.size(); ++i)
        list.push_back(std::to_string(ids[i]));
    WriteStringList(table, name, list);
    return SaveData(path, table, name);
}
} // namespace

void LocalWorkshop::LoadSubscriptions()
{
    m_subscriptions = ReadIdList(m_user, "subscriptions.lua", "Subscriptions");
}

bool LocalWorkshop::SaveSubscriptions() const
{
    return WriteIdList(m_user + "/subscriptions.lua", "Subscriptions", m_subscriptions);
}

// This list is what IsMine searches: without an id in it, the user can no longer update that item.
void LocalWorkshop::LoadPublished()
{
    m_published = ReadIdList(m_user, "published.lua", "Published");
}

bool LocalWorkshop::SavePublished() const
{
    return WriteIdList(m_user + "/published.lua", "Published", m_published);
}

// The item must be readable and visible to this user before its id is added.
StoreCall LocalWorkshop::SubscribePublishedFile(PublishedFileId id,
                                                StoreResultCallback<SubscriptionResult> done)
{
    return Answer<SubscriptionResult>(
        std::move(done),
        [this, id](bool& ioFailure)
        {
            SubscriptionResult r;
            r.publishedFileId = id;
            bool broken = false;
            std::optional<PublishedFileDetails> item = ReadItem(id, &broken);
            if (!item)
                r.result = broken ? kStoreFail : kStoreFileNotFound;
            else if (item->visibility == 2 && item->owner != m_userId)
                r.result = kStoreAccessDenied;
            else
            {
                // Subscribing again is no error: the list stays the same, is saved once more and
                // the answer is OK.
                if (std::find(m_subscriptions.begin(), m_subscriptions.end(), id) ==
                    m_subscriptions.end())
                    m_subscriptions.push_back(id);
                r.result = SaveSubscriptions() ? kStoreOK : kStoreIOFailure;
                ioFailure = r.result == kStoreIOFailure;
            }
            return r;
        });
}

// The item is not read, so a subscription can be ended even when the item is gone or broken. An id
// that is not in the list is no error either.
StoreCall LocalWorkshop::UnsubscribePublishedFile(PublishedFileId id,
                                                  StoreResultCallback<SubscriptionResult> done)
{
    return Answer<SubscriptionResult>(
        std::move(done),
        [this, id](bool& ioFailure)
        {
            SubscriptionResult r;
            r.publishedFileId = id;
            m_subscriptions.erase(std::remove(m_subscriptions.begin(), m_subscriptions.end(), id),
                                  m_subscriptions.end());
            r.result = SaveSubscriptions() ? kStoreOK : kStoreIOFailure;
            ioFailure = r.result == kStoreIOFailure;
            return r;
        });
}

// ---- Downloads ----

StoreCall LocalWorkshop::UGCDownload(UgcHandle file, uint32_t,
                                     StoreResultCallback<DownloadUgcResult> done)
{
    Util::FileStamp stamp;
    // Measured at the call itself, so GetUGCDownloadProgress has an expected size before the queue
    // runs. If the file cannot be measured the size is 0, and the queued work reports why.
    m_downloading[file] =
        Util::StampFileInFolder(m_folder, ContentFile(file), &stamp) == Util::ReadRefusal::None
            ? static_cast<int64_t>(std::min<uint64_t>(stamp.size, INT32_MAX))
            : 0;
    return Answer<DownloadUgcResult>(
        std::move(done),
        [this, file](bool& ioFailure)
        {
            // From here the progress comes from m_downloaded if the download succeeds, or is
            // unknown if it fails.
            m_downloading.erase(file);
            DownloadUgcResult r;
            r.file = file;
            // The content is measured on its open file and read only as it is asked for
            // (UGCRead), so nothing of it is held that nobody reads.
            Util::FileStamp found;
            // Measured afresh, since the file may have changed since the call. Handle 0 is
            // answered as missing without looking in the folder.
            const Util::ReadRefusal refusal =
                file == 0 ? Util::ReadRefusal::Missing
                          : Util::StampFileInFolder(m_folder, ContentFile(file), &found);
            if (refusal == Util::ReadRefusal::Failed)
            {
                ioFailure = true;
                r.result = kStoreIOFailure;
                return r;
            }
            if (refusal != Util::ReadRefusal::None)
            {
                r.result =
                    refusal == Util::ReadRefusal::Missing ? kStoreFileNotFound : kStoreAccessDenied;
                if (refusal != Util::ReadRefusal::Missing)
                    Warning("Store: not downloading %s: %s", ContentFile(file).c_str(),
                            Util::DescribeRefusal(refusal));
                return r;
            }
            // Also keeps the size within what UGCRead will read, as it passes the same limit.
            if (found.size > kMaxContentSize)
            {
                r.result = kStoreLimitExceeded;
                return r;
            }
            r.result = kStoreOK;
            r.sizeInBytes = static_cast<int32_t>(found.size);
            // Only a handle not yet held joins the order, so each stands there once. Past the
            // limit the oldest download is dropped, and UGCRead then returns 0 for it.
            if (m_downloaded.count(file) == 0)
            {
                m_downloadOrder.push_back(file);
                if (m_downloadOrder.size() > kMaxHeldDownloads)
                {
                    m_downloaded.erase(m_downloadOrder.front());
                    m_downloadOrder.pop_front();
                }
            }
            // Downloading a held file again replaces its stamp, so reads are checked against the
            // newest measurement.
            m_downloaded[file] = HeldDownload{found};
            return r;
        });
}

// Reports either nothing or everything, as there is no partial state. A new request for a held
// file counts as waiting again. It returns false, with the outputs untouched, for a file never
// requested, failed, dropped or read to its end.
bool LocalWorkshop::GetUGCDownloadProgress(UgcHandle file, int32_t* downloaded, int32_t* expected)
{
    if (auto it = m_downloading.find(file); it != m_downloading.end())
    {
        *downloaded = 0;
        *expected = static_cast<int32_t>(it->second);
        return true;
    }
    if (auto it = m_downloaded.find(file); it != m_downloaded.end())
    {
        *downloaded = *expected = static_cast<int32_t>(it->second.stamp.size);
        return true;
    }
    return false;
}

// Copies up to `size` bytes from `offset` and returns how many. 0 stands for the end as well as
// for any failure, so a caller has to compare its total with the size the download gave.
int32_t LocalWorkshop::UGCRead(UgcHandle file, void* buffer, int32_t size, uint32_t offset)
{
    auto it = m_downloaded.find(file);
    if (it == m_downloaded.end() || buffer == nullptr || size <= 0 ||
        offset >= it->second.stamp.size)
        return 0;
    size_t got = 0;
    Util::FileStamp now;
    // The stamp comes back with the bytes, which ties each piece to the file that was measured;
    // pieces of two different files are never joined.
    const Util::ReadRefusal refusal =
        Util::ReadFilePartInFolder(m_folder, ContentFile(file), offset, buffer,
                                   static_cast<size_t>(size), kMaxContentSize, &got, &now);
    // Content that changed since it was measured is not the content downloaded.
    if (refusal != Util::ReadRefusal::None || now != it->second.stamp)
    {
        Warning("Store: the content %s changed while it was read", ContentFile(file).c_str());
        // Dropped for good: further reads return 0 until the file is downloaded again.
        EraseDownload(file);
        return 0;
    }
    // Reading the last byte ends the download. With 100 bytes, a read at 60 that gets 40 reaches
    // 100 and frees the entry, so a caller must not read the tail first and the rest after.
    if (offset + got >= it->second.stamp.size)
        EraseDownload(file);
    return static_cast<int32_t>(got);
}

// Both containers must hold the same handles: one left in the order alone would still count
// towards the limit and push out a live download early. An unknown handle changes nothing.
void LocalWorkshop::EraseDownload(UgcHandle file)
{
    m_downloaded.erase(file);
    m_downloadOrder.erase(std::remove(m_downloadOrder.begin(), m_downloadOrder.end(), file),
                          m_downloadOrder.end());
}
