// Custom-level index: reading, writing and reconciling "levels.vlq" with its folder.
#include "progress/CustomLevelLibrary.h"

#include "level/LevelDescription.h"
#include "object/BlueprintName.h"
#include "script/LuaTable.h"
#include "script/WholeNumberKeys.h"
#include "util/BoundedRead.h"
#include "util/FileIO.h"
#include "util/FileSystem.h"
#include "util/Filepath.h"
#include "util/InputLimits.h"
#include "util/Log.h"
#include "util/Timer.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The "timestamp" text as the index has always read it: at most 10 characters, base 0
// (a leading "0x" reads hexadecimal, a leading "0" octal), saturating at 32 bits.
uint32_t ParseTimestamp(const std::string& text)
{
    const std::string digits = text.substr(0, 10);
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, 0);
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

// Display names are cut at the cap, so no index carries more than the reader accepts.
std::wstring CapName(std::wstring name)
{
    if (name.size() > Limits::kMaxLevelNameLength)
        name.resize(Limits::kMaxLevelNameLength);
    return name;
}

// The first bytes of a level's name, as many as can show under the cap: a character of wide text
// is four bytes, each perhaps escaped to two (an escape is never cut in half), and one of plain
// text at most four. A file's name may be megabytes long; the rest is never decoded.
std::string NameHead(const std::string& bytes)
{
    const size_t keep = 4 * (Limits::kMaxLevelNameLength + 1);
    size_t end = 0;
    for (size_t raw = 0; end < bytes.size() && raw < keep; ++raw)
        end += static_cast<unsigned char>(bytes[end]) == 0x5C ? 2 : 1;
    return bytes.substr(0, std::min(end, bytes.size()));
}

// A level's name as the editor writes it (wide text); a name written as plain text, by hand or by
// another tool, is read as the text it is rather than as wide characters it never was.
std::wstring LevelName(const std::string& bytes)
{
    const std::string head = NameHead(bytes);
    const std::wstring wide = LuaTable::DecodeWide(head);
    return LuaTable::EncodeWide(wide.c_str()) == head ? wide : Filepath::ToWide(head);
}

uint64_t ParseId(const std::string& text)
{
    if (text.empty() || text.size() > 20 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::strtoull(text.c_str(), nullptr, 10);
}
} // namespace

Filepath::Path CustomLevelLibrary::GetFolder() const
{
    return Filepath::Path(m_indexPath.GetAlias(), Filepath::GetDirectory(m_indexPath.GetPath()));
}

bool CustomLevelLibrary::Load(const Filepath::Path& folder)
{
    m_indexPath = folder / kIndexFileName;
    m_entries.clear();
    m_order.clear();
    m_newCount = 0;
    m_indexRefusal.clear();
    if (!Filepath::Exists(m_indexPath))
        return true;

    LuaTable table;
    if (!table.LoadDataFile(m_indexPath, Script::DataLimits::GameWritten()) ||
        !table.PushTable("Levels"))
    {
        Warning("Custom level index %s could not be read", m_indexPath.ToString().c_str());
        // The player is told with the refused level files; the reason is given without the
        // path the list shows already.
        m_indexRefusal =
            table.GetLastError().empty() ? "it holds no table Levels" : table.GetLastError();
        const std::string named = std::string(kIndexFileName) + ": ";
        if (const size_t at = m_indexRefusal.find(named); at != std::string::npos)
            m_indexRefusal.erase(0, at + named.size());
        // The index before the last save still holds the player's collected treats and
        // published ids; the folder's files are reconciled with it as usual.
        Filepath::Path backup = m_indexPath;
        backup += ".bak";
        table = LuaTable();
        if (!Filepath::Exists(backup) ||
            !table.LoadDataFile(backup, Script::DataLimits::GameWritten()) ||
            !table.PushTable("Levels"))
        {
            m_entries.clear();
            return false;
        }
        Warning("Custom level index %s read from its backup", m_indexPath.ToString().c_str());
    }
    for (int index : Script::WholeNumberKeys(table, 1, INT_MAX))
    {
        if (m_order.size() >= Limits::kMaxIndexEntries)
        {
            Warning("Custom level index %s: only the first %zu entries are read",
                    m_indexPath.ToString().c_str(), Limits::kMaxIndexEntries);
            break;
        }
        if (!table.PushTable(index))
            continue;
        std::string key;
        if (!table.GetRawString("filename", &key) || key.empty())
        {
            table.PopTable();
            continue;
        }
        key = Lower(key);
        // A name listed twice keeps its first place; the later element's values win.
        if (m_entries.find(key) == m_entries.end())
            m_order.push_back(key);
        CustomLevelEntry& entry = m_entries[key];
        std::string raw;
        entry.name =
            CapName(table.GetRawString("name", &raw) ? LuaTable::DecodeWide(raw) : std::wstring());
        entry.collectibles.clear();
        if (table.PushTable("Collectibles"))
        {
            for (int c : Script::WholeNumberKeys(table, 1, INT_MAX))
            {
                if (!table.PushTable(c))
                    continue;
                CustomLevelCollectible collectible;
                table.GetBool("collected", &collectible.collected);
                table.GetRawString("blueprint", &collectible.blueprint);
                entry.collectibles.push_back(collectible);
                table.PopTable();
            }
            table.PopTable();
        }
        bool isNew = false;
        entry.isNew = table.GetBool("new", &isNew) && isNew;
        std::string text;
        entry.timestamp = table.GetRawString("timestamp", &text) ? ParseTimestamp(text) : 0;
        entry.publishedId = table.GetRawString("publishedfileid", &text) ? ParseId(text) : 0;
        table.PopTable();
    }
    table.PopTable();
    for (const std::string& key : m_order)
        m_newCount += m_entries[key].isNew ? 1 : 0;
    return true;
}

// Before the first save over a refused index, the refused one moves to a name of its own
// (never one that is taken), so neither it nor the backup the list was read from is replaced.
// If it cannot be kept, nothing is saved over it.
bool CustomLevelLibrary::SetRefusedIndexAside()
{
    if (!Filepath::Exists(m_indexPath))
        return true;
    const Filepath::Path aside = Filepath::FreeNumberedName(m_indexPath, ".refused", 9);
    if (!aside.IsEmpty() && Filepath::Rename(m_indexPath, aside))
    {
        Warning("Custom level index %s kept as %s", m_indexPath.ToString().c_str(),
                aside.ToString().c_str());
        return true;
    }
    Warning("Custom level index %s was refused and could not be kept aside; it is not replaced",
            m_indexPath.ToString().c_str());
    return false;
}

bool CustomLevelLibrary::Save()
{
    if (!m_indexRefusal.empty())
    {
        if (!SetRefusedIndexAside())
            return false;
        m_indexRefusal.clear();
    }
    Filepath::CreateParentDirectories(m_indexPath);
    LuaTable table;
    if (!table.CreateFile(m_indexPath, {}) || !table.NewTable("Levels") ||
        !table.PushTable("Levels"))
        return false;
    m_newCount = 0;
    int index = 1;
    for (const std::string& key : m_order)
    {
        const CustomLevelEntry& entry = m_entries[key];
        table.NewTable(index);
        table.PushTable(index);
        ++index;
        table.SetString("filename", key.c_str());
        if (!entry.name.empty())
            table.SetWideString("name", CapName(entry.name).c_str());
        if (!entry.collectibles.empty())
        {
            table.NewTable("Collectibles");
            table.PushTable("Collectibles");
            int c = 1;
            for (const CustomLevelCollectible& collectible : entry.collectibles)
            {
                table.NewTable(c);
                table.PushTable(c);
                ++c;
                table.SetBool("collected", collectible.collected);
                table.SetString("blueprint", collectible.blueprint.c_str());
                table.PopTable();
            }
            table.PopTable();
        }
        if (entry.isNew)
        {
            table.SetBool("new", true);
            ++m_newCount;
        }
        if (entry.timestamp != 0)
            table.SetString("timestamp", std::to_string(entry.timestamp).c_str());
        if (entry.publishedId != 0)
            table.SetString("publishedfileid", std::to_string(entry.publishedId).c_str());
        table.PopTable();
    }
    table.PopTable();
    // Never an index that the next start could not read: the text is read back first, and
    // the index it replaces is kept as "levels.vlq.bak".
    return table.SaveDataTable(m_indexPath, "Levels");
}

CustomLevelEntry* CustomLevelLibrary::FindEntry(const std::string& fileName)
{
    auto it = m_entries.find(fileName);
    return it == m_entries.end() ? nullptr : &it->second;
}

const CustomLevelEntry* CustomLevelLibrary::FindEntry(const std::string& fileName) const
{
    auto it = m_entries.find(fileName);
    return it == m_entries.end() ? nullptr : &it->second;
}

CustomLevelEntry* CustomLevelLibrary::AddEntry(const std::string& fileName)
{
    if (m_entries.count(fileName) != 0)
        return nullptr;
    CustomLevelEntry& entry = m_entries[fileName];
    entry.isNew = true;
    m_order.insert(m_order.begin(), fileName);
    return &entry;
}

bool CustomLevelLibrary::RemoveEntry(const std::string& fileName)
{
    if (m_entries.erase(fileName) == 0)
        return false;
    m_order.erase(std::remove(m_order.begin(), m_order.end(), fileName), m_order.end());
    return true;
}

bool CustomLevelLibrary::RenameEntry(const std::string& from, const std::string& to)
{
    auto it = m_entries.find(from);
    if (it == m_entries.end() || m_entries.count(to) != 0)
        return false;
    m_entries[to] = it->second;
    m_entries.erase(from);
    std::replace(m_order.begin(), m_order.end(), from, to);
    return true;
}

bool CustomLevelLibrary::ImportLevel(const std::string& key, const std::string& fileName)
{
    return ImportLevel(key, fileName, Script::DataLimits());
}

bool CustomLevelLibrary::ImportLevel(const std::string& key, const std::string& fileName,
                                     const Script::DataLimits& limits)
{
    m_lastRefusal = "its file name is not allowed";
    if (!Filepath::IsContainedName(fileName) || fileName.find('/') != std::string::npos)
        return false;
    // The file keeps the case it has in the folder; only the key is lower-case.
    const Filepath::Path file(m_indexPath.GetAlias(),
                              Filepath::GetDirectory(m_indexPath.GetPath()) + fileName);
    std::vector<uint8_t> bytes;
    m_lastRefusal = "the file cannot be read";
    if (!ReadLevelFileBytes(file, bytes))
        return false;
    const std::string_view text = LevelTextOf(bytes);
    m_lastRefusal = "it is empty";
    if (text.empty())
        return false;
    auto data = std::make_unique<LuaTable>();
    if (!data->LoadDataBuffer(text.data(), text.size(), file.ToString().c_str(), limits))
    {
        m_lastRefusal = data->GetLastError();
        return false;
    }
    m_lastRefusal = "it holds no level";
    LevelDescription level;
    if (!DescribeLevel(std::move(data), &level))
        return false;
    if (!level.refusal.empty())
    {
        Warning("Custom level %s refused: %s", fileName.c_str(), level.refusal.c_str());
        m_lastRefusal = level.refusal;
        return false;
    }
    m_lastRefusal.clear();
    if (m_entries.size() >= Limits::kMaxIndexEntries && FindEntry(key) == nullptr)
    {
        Warning("Custom level %s not listed: the folder holds %zu levels already", fileName.c_str(),
                m_entries.size());
        m_lastRefusal = "the folder holds too many levels";
        return false;
    }

    CustomLevelEntry* entry = AddEntry(key);
    if (entry == nullptr)
        entry = FindEntry(key);
    Printf("Importing custom level: %s\n", (key + ".vrk").c_str());
    entry->name = CapName(level.hasName ? LevelName(level.name) : std::wstring());
    entry->collectibles.clear();
    for (const std::string& blueprint : level.collectibles)
    {
        if (!IsSafeBlueprintName(blueprint))
        {
            Warning("Custom level %s: ignoring collectible '%s'", fileName.c_str(),
                    blueprint.c_str());
            continue;
        }
        entry->collectibles.push_back({false, blueprint});
    }
    return true;
}

Script::DataLimits CustomLevelLibrary::ListingLimits(uint64_t fileSize, double fileSeconds)
{
    // A level the editor writes reads in a few milliseconds; the time a file may take grows
    // with its size (50 MB a second), so no real level is refused for it.
    Script::DataLimits limits;
    limits.maxSeconds = fileSeconds > 0 ? fileSeconds + static_cast<double>(fileSize) * 20e-9 : 0.0;
    return limits;
}

void CustomLevelLibrary::ImportFolder(std::vector<FileListEntry>& files)
{
    BeginImport(files);
    while (ContinueImport(kListingSeconds))
        ;
    files = GetListing();
}

void CustomLevelLibrary::BeginImport(const std::vector<FileListEntry>& files)
{
    m_listing = files;
    for (FileListEntry& file : m_listing)
        file.name = Lower(file.name);
    for (auto it = m_entries.begin(); it != m_entries.end();)
    {
        const std::string& key = it->first;
        const bool listed = std::any_of(m_listing.begin(), m_listing.end(),
                                        [&](const FileListEntry& f) { return f.name == key; });
        if (listed)
        {
            ++it;
            continue;
        }
        Printf("Custom level no longer exists: %s\n", (key + ".vrk").c_str());
        m_order.erase(std::remove(m_order.begin(), m_order.end(), key), m_order.end());
        it = m_entries.erase(it);
    }
    // Files are read from the last listed to the first (the next is the waiting list's last):
    // each import is placed first, so the new ones end in list order.
    m_waiting.clear();
    m_unread.clear();
    m_listingSpent = 0.0;
    std::map<std::string, Refusal> refused;
    for (const FileListEntry& file : m_listing)
    {
        if (FindEntry(file.name) != nullptr)
            continue;
        Refusal refusal{file.filename, "", 0, 0};
        const bool stamped = Stamp(file.filename, &refusal.size, &refusal.modified);
        auto known = m_refused.find(file.name);
        if (stamped && known != m_refused.end() && known->second.filename == refusal.filename &&
            known->second.size == refusal.size && known->second.modified == refusal.modified)
            refused[file.name] = known->second; // refused before and unchanged: not read
        else
            m_waiting.push_back(file);
    }
    m_refused = std::move(refused);
}

bool CustomLevelLibrary::ContinueImport(double sliceSeconds)
{
    if (m_waiting.empty())
        return false;
    const double start = GetThreadProcessorSeconds();
    do
    {
        const FileListEntry file = m_waiting.back();
        m_waiting.pop_back();
        if (m_budget.total > 0 && m_listingSpent >= m_budget.total)
        {
            m_unread.push_back({file.filename, "reading the list took too long", 0, 0, true});
            continue;
        }
        Refusal refusal{file.filename, "", 0, 0};
        Stamp(file.filename, &refusal.size, &refusal.modified);
        const double before = GetThreadProcessorSeconds();
        const bool imported =
            ImportLevel(file.name, file.filename, ListingLimits(refusal.size, m_budget.perFile));
        m_listingSpent += GetThreadProcessorSeconds() - before;
        if (!imported)
        {
            Printf("Failed to import custom level: %s\n", file.filename.c_str());
            refusal.reason = m_lastRefusal;
            m_refused[file.name] = refusal;
        }
    } while (!m_waiting.empty() && GetThreadProcessorSeconds() - start < sliceSeconds);
    return true;
}

std::vector<FileListEntry> CustomLevelLibrary::GetListing() const
{
    std::vector<FileListEntry> files;
    for (const FileListEntry& file : m_listing)
        if (FindEntry(file.name) != nullptr)
            files.push_back(file);
    std::stable_sort(files.begin(), files.end(),
                     [this](const FileListEntry& a, const FileListEntry& b)
                     { return Rank(a.name) < Rank(b.name); });
    return files;
}

std::vector<FileListEntry> CustomLevelLibrary::GetWaiting() const
{
    return m_waiting;
}

std::vector<CustomLevelLibrary::Refusal> CustomLevelLibrary::GetRefusals() const
{
    std::vector<Refusal> list;
    if (!m_indexRefusal.empty())
        list.push_back({std::string(kIndexFileName), m_indexRefusal, 0, 0});
    for (const auto& [key, refusal] : m_refused)
        list.push_back(refusal);
    list.insert(list.end(), m_unread.begin(), m_unread.end());
    return list;
}

bool CustomLevelLibrary::Stamp(const std::string& fileName, uint64_t* size, int64_t* modified) const
{
    Filepath::Path file(m_indexPath.GetAlias(),
                        Filepath::GetDirectory(m_indexPath.GetPath()) + fileName);
    *modified = 0;
    if (file.IsCloud())
        return Util::FileSizeOf(file, size);
    Util::FileStamp stamp;
    const std::string system = file.ToSystemPath();
    if (system.empty() || Util::StampDiskFile(system, &stamp) != Util::ReadRefusal::None)
        return false;
    *size = stamp.size;
    *modified = stamp.modified;
    return true;
}

size_t CustomLevelLibrary::Rank(const std::string& fileName) const
{
    auto it = std::find(m_order.begin(), m_order.end(), fileName);
    return static_cast<size_t>(it - m_order.begin());
}

bool CustomLevelLibrary::ComesBefore(const std::string& a, const std::string& b) const
{
    if (a == b)
        return false;
    return Rank(a) <= Rank(b);
}
