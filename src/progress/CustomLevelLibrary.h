// The index of one folder of custom levels ("levels.vlq"): display names, collectibles, the
// "new" mark and a timestamp per level file, in display order.
#pragma once

#include "level/LevelDescription.h"
#include "script/DataMode.h"
#include "util/FileSystem.h"
#include "util/Filepath.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct CustomLevelCollectible
{
    bool collected = false;
    std::string blueprint;
};

struct CustomLevelEntry
{
    std::wstring name; // display name; empty when not set
    std::vector<CustomLevelCollectible> collectibles;
    bool isNew = false;     // not seen by the player yet ("new" in the file)
    uint32_t timestamp = 0; // 0 when unset; a workshop item's update time
    // The player's own workshop item made from this level (0: none known), so finding the
    // submission again does not depend on the title alone.
    uint64_t publishedId = 0;
};

// Keys are level file names without folder and ".vrk", lower-case. Main thread only.
class CustomLevelLibrary
{
public:
    // A level file larger than this is not a level (a preview is 107 KB, the text far less).
    static constexpr size_t kMaxLevelFileSize = ::kMaxLevelFileSize;
    // Collectibles read from a level's "Collectibles" ("c1" .. "c9").
    static constexpr int kMaxCollectibles = kMaxLevelCollectibles;

    // Reads "levels.vlq" of the folder (an aliased folder path ending in "/"). True when it
    // was read or does not exist (an empty library); false, empty, when it fails to load or
    // holds no table "Levels". The file is data: it runs in the data mode.
    [[nodiscard]] bool Load(const Filepath::Path& folder);
    // Writes the index in display order, replacing the old file in one step; true when written.
    [[nodiscard]] bool Save();

    CustomLevelEntry* FindEntry(const std::string& fileName);
    const CustomLevelEntry* FindEntry(const std::string& fileName) const;
    // Null when the name has an entry already; else a new entry (new, timestamp 0), first in
    // the display order.
    CustomLevelEntry* AddEntry(const std::string& fileName);
    bool RemoveEntry(const std::string& fileName);
    // False when `from` is missing or `to` exists; else `to` takes over the entry and its place.
    [[nodiscard]] bool RenameEntry(const std::string& from, const std::string& to);

    // Reads the level file `fileName` (as it is named in the folder, any case) of the folder
    // into a new entry under `key` (its lower-case name without extension). The file is data:
    // a preview head is skipped, the text runs in the data mode with no libraries; bytecode,
    // scripts that call out and files without a table "Level" are refused. True on success.
    [[nodiscard]] bool ImportLevel(const std::string& key, const std::string& fileName);
    [[nodiscard]] bool ImportLevel(const std::string& key)
    {
        return ImportLevel(key, key + ".vrk");
    }
    // Reconciles the library with the folder's level files: entries whose file is gone are
    // dropped, unindexed files imported (placed first, in list order), files that fail to
    // import removed from the list; then the list is sorted into display order. Each `name`
    // is lower-cased; `filename` keeps its case so the file can still be opened. The whole
    // listing at once: BeginImport, ContinueImport to the end, GetListing.
    void ImportFolder(std::vector<FileListEntry>& files);

    // The same a piece at a time, for a screen that stays responsive while it lists. A listing
    // of outside files has a budget of its own: each file may take kListingFileSeconds of
    // processor time (and a little more per byte it holds) instead of the data reader's usual
    // guard, and all of them together kListingSeconds; files left when it is spent are listed
    // as not read (GetRefusals) and read by the next listing. A file refused for what it holds
    // is remembered by its stamp and costs nothing until it changes.
    static constexpr double kListingFileSeconds = 0.1;
    static constexpr double kListingSeconds = 2.0;
    // The data reader's limits for one file of a listing of `fileSize` bytes, the file given
    // `fileSeconds` (zero or less: no processor time limit of the listing's own).
    static Script::DataLimits ListingLimits(uint64_t fileSize,
                                            double fileSeconds = kListingFileSeconds);
    // What this library's listings may spend, in processor seconds: all files together and one
    // file (plus its share per byte). Zero or less: no limit of that kind, so what a file holds
    // alone decides whether it is listed (the data reader's instruction and memory caps still
    // stop a file that would run for ever); for readers that must give the same answer however
    // fast the machine is.
    struct ListingBudget
    {
        double total = kListingSeconds;
        double perFile = kListingFileSeconds;
    };
    void SetListingBudget(const ListingBudget& budget) { m_budget = budget; }
    // Drops the entries whose file is gone and takes what costs nothing (indexed files, files
    // refused before and unchanged); the rest waits for ContinueImport.
    void BeginImport(const std::vector<FileListEntry>& files);
    // Reads waiting files until `sliceSeconds` of processor time are spent (one file at least);
    // true when any was read.
    bool ContinueImport(double sliceSeconds);
    bool IsImporting() const { return !m_waiting.empty(); }
    // The listing's files with entries, in display order.
    std::vector<FileListEntry> GetListing() const;
    // The listing's files still waiting to be read, in list order (the last is read next).
    std::vector<FileListEntry> GetWaiting() const;
    // Display order: a indexed before b; unindexed names after every indexed one.
    bool ComesBefore(const std::string& a, const std::string& b) const;

    // A level file the library refused, with the reason for the player. It is remembered by
    // its size and modification time, so listing the folder again costs nothing until the
    // file changes.
    struct Refusal
    {
        std::string filename; // as it is named in the folder
        std::string reason;
        uint64_t size = 0;
        int64_t modified = 0;
        // Not read at all: the listing's budget was spent before it (read by the next listing).
        bool unread = false;
    };
    // The index itself when Load refused it (first, named kIndexFileName), then the refused
    // files of the last listing by name, then those the listing's budget left unread.
    std::vector<Refusal> GetRefusals() const;
    static constexpr const char* kIndexFileName = "levels.vlq";

    const std::vector<std::string>& GetOrder() const { return m_order; }
    size_t GetEntryCount() const { return m_entries.size(); }
    int GetNewCount() const { return m_newCount; }
    const Filepath::Path& GetIndexPath() const { return m_indexPath; }
    // The folder of the index (its alias and path without "levels.vlq").
    Filepath::Path GetFolder() const;

private:
    bool SetRefusedIndexAside();
    // Position in the display order; the order's size for names without an entry.
    size_t Rank(const std::string& fileName) const;

    // The file's size and modification time; false when it cannot be seen (cloud files give
    // their size and 0).
    bool Stamp(const std::string& fileName, uint64_t* size, int64_t* modified) const;
    [[nodiscard]] bool ImportLevel(const std::string& key, const std::string& fileName,
                                   const Script::DataLimits& limits);

    Filepath::Path m_indexPath;
    std::map<std::string, Refusal> m_refused; // by lower-case key
    std::vector<FileListEntry> m_listing;     // the files of the current listing
    std::vector<FileListEntry> m_waiting;     // still to read, the next last
    std::vector<Refusal> m_unread;            // left by the listing's budget
    double m_listingSpent = 0.0;              // processor seconds
    ListingBudget m_budget;
    std::string m_lastRefusal;  // why the last ImportLevel failed
    std::string m_indexRefusal; // why Load refused the index; empty when it read
    std::map<std::string, CustomLevelEntry> m_entries;
    std::vector<std::string> m_order;
    int m_newCount = 0;
};
