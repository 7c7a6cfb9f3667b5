// Level manager: the hubs of the puzzle map, level questions and the record of a won level.
#include "progress/LevelManager.h"

#include "progress/CustomLevelLibrary.h"
#include "progress/GameUtil.h"
#include "script/LuaTable.h"
#include "util/FileIO.h"
#include "util/HashString.h"
#include "util/Log.h"
#include "util/RepoBrowser.h"
#include "web/Metrics.h"

#include <algorithm>
#include <cstring>

namespace
{
// A level is identified by name and file name together: two entries with the same name but
// different files are different levels. FindLevel and IsFirstLevel rest on this, so a key passed
// to them needs both fields filled in as LoadPuzzlePieces built them.
bool SameLevel(const FileListEntry& a, const FileListEntry& b)
{
    return a.name == b.name && a.filename == b.filename;
}

// Building a std::string from null is undefined, as is printing null with %s. Going through here
// turns a null hub name into an empty one, which is then looked up like any other name.
const char* Text(const char* name)
{
    return name ? name : "";
}
} // namespace

// The unlockables, hubs and libraries are loaded before the profile, so they are already in place
// when the saved progress is read.
LevelManager::LevelManager()
{
    LoadUnlockables();
    LoadPuzzlePieces();
    CreateLevelLibraries();
    // No profile, or one that cannot be read, starts a fresh game: the guard keeps an
    // unreadable file from the next save and tells the player (ProfileGuard::TakeNotice).
    (void)LoadProfile("profile", "profile.prf");
    // What the readers warned about too often to show reaches the log now, not at exit.
    FlushRepeatedWarnings();
}

// Defined here because destroying the owned libraries needs CustomLevelLibrary to be a complete
// type.
LevelManager::~LevelManager() = default;

// When a RepoBrowser exists it is the sole source: a file it cannot supply is a failure, with no
// second try through LoadDataFile.
bool LevelManager::LoadDataTable(LuaTable& table, const Filepath::Path& path)
{
    const std::string name = path.ToString();
    if (RepoBrowser* repo = RepoBrowser::GetInstance())
    {
        const char* data = nullptr;
        uint32_t size = 0;
        if (!repo->GetFile(path, &data, &size))
        {
            Warning("Failed to open file: %s", name.c_str());
            return false;
        }
        return table.LoadDataBuffer(data, size, name.c_str());
    }
    return table.LoadDataFile(path);
}

// ---- Data ----

void LevelManager::LoadPuzzlePieces()
{
    // Clearing comes first, so a failed load leaves no hubs at all instead of old ones. The
    // lookups below cope with that state: GetFirstHub returns an empty name and GetHub a blank
    // hub.
    m_hubs.clear();
    m_hubOrder.clear();
    LuaTable table;
    if (!LoadDataTable(table, Filepath::Path(kPuzzleMapPath)))
        return;
    if (!table.PushTable("PuzzlePieces"))
    {
        Warning("LevelManager: Could not load PuzzlePieces");
        return;
    }
    // Lua lists count from 1 and the loop ends at the first index that is no table, so entries
    // after a gap are not read. Each successful PushTable needs its PopTable before the next index
    // is tried, or the following lookups would run against the wrong table.
    for (int i = 1; table.PushTable(i); ++i)
    {
        Hub hub;
        std::string name;
        table.GetString("name", &name);
        table.GetString("title", &hub.title);
        if (table.PushTable("unlock_hubs"))
        {
            // Here the entries are plain strings, read with the index as a text key ("1", "2" and
            // so on) until one is missing.
            for (int u = 1;; ++u)
            {
                std::string unlock;
                if (!table.GetString(std::to_string(u).c_str(), &unlock))
                    break;
                hub.unlockHubs.push_back(unlock);
            }
            table.PopTable();
        }
        if (table.PushTable("puzzles"))
        {
            for (int p = 1; table.PushTable(p); ++p)
            {
                std::string levelName;
                table.GetRawString("name", &levelName);
                HubLevel level;
                Filepath::MakeFileListEntry(Filepath::Path(), levelName, ".vrk", level.key);
                // An explicit file name replaces just the file part of the key made from the level
                // name. This has to happen before the duplicate test, which compares both parts.
                std::string fileName;
                if (table.GetRawString("filename", &fileName))
                    level.key.filename = fileName;
                table.GetRawString("title", &level.title);
                // FindLevel stops at the first match, so a second copy could never be marked by
                // CompleteLevel and would keep the hub from becoming complete.
                if (FindLevel(hub.levels, level.key) >= 0)
                    Warning("Level %s is listed twice in hub %s; kept once", level.key.name.c_str(),
                            name.c_str());
                else
                    hub.levels.push_back(level);
                table.PopTable();
            }
            table.PopTable();
        }
        table.PopTable();
        // A name listed twice keeps its first place in the order (so walking the order always
        // ends); the later definition replaces the earlier one.
        if (m_hubs.count(name) != 0)
            Warning("Hub %s is listed twice in PuzzlePieces; the later one is used", name.c_str());
        else
            m_hubOrder.push_back(name);
        m_hubs[name] = std::move(hub);
    }
    table.PopTable();
}

// Libraries are made for the kinds LD_User (0) and LD_Workshop (4); for another kind
// GetLevelLibrary returns null.
void LevelManager::CreateLevelLibraries()
{
    m_levelLibraries.clear();
    for (int kind : {static_cast<int>(GameUtil::LD_User), static_cast<int>(GameUtil::LD_Workshop)})
    {
        auto library = std::make_unique<CustomLevelLibrary>();
        Filepath::Path folder;
        GameUtil::GetLevelDirectory(&folder, kind);
        // A refused index leaves the library empty and keeps why: the hub shows it among the
        // refused files (GetRefusals), and the next save sets the refused file aside.
        (void)library->Load(folder);
        m_levelLibraries[kind] = std::move(library);
    }
}

// The manager keeps ownership, and the pointer is valid until CreateLevelLibraries clears the map.
CustomLevelLibrary* LevelManager::GetLevelLibrary(int kind)
{
    auto it = m_levelLibraries.find(kind);
    return it == m_levelLibraries.end() ? nullptr : it->second.get();
}

// Puts progress back to the start while keeping the hub and level lists themselves. The current
// hub becomes empty too, so SetCurrentHub has to be called again before questions about the
// current hub make sense.
void LevelManager::ResetProgress()
{
    ResetUnlocks();
    m_lastPlayedLevel = FileListEntry();
    m_lastPlayedHub.clear();
    m_bonusLevelsUnlocked = 0;
    m_currentHub.clear();
    for (auto& [name, hub] : m_hubs)
    {
        hub.unlocked = true;
        for (size_t i = 0; i < hub.levels.size(); ++i)
        {
            HubLevel& level = hub.levels[i];
            level.complete = false;
            level.collectibles.clear();
            // A hub of three levels ends up open, locked, locked. The bonus hub starts with all
            // its levels locked, because CompleteLevel opens them by the number of collectibles
            // found.
            level.unlocked = i == 0 && name != kBonusHub;
        }
    }
}

// ---- Hubs ----

Hub* LevelManager::FindHub(const std::string& name)
{
    auto it = m_hubs.find(name);
    return it == m_hubs.end() ? nullptr : &it->second;
}

const Hub* LevelManager::FindHub(const std::string& name) const
{
    auto it = m_hubs.find(name);
    return it == m_hubs.end() ? nullptr : &it->second;
}

// Returns the position, or -1 when the level is absent. Callers add 1 to reach the next level, so
// the order of the vector is the order of play.
int LevelManager::FindLevel(const std::vector<HubLevel>& levels, const FileListEntry& key)
{
    for (size_t i = 0; i < levels.size(); ++i)
        if (SameLevel(levels[i].key, key))
            return static_cast<int>(i);
    return -1;
}

// The name is not checked here; an unknown hub shows up as a warning in the methods that later
// look it up.
void LevelManager::SetCurrentHub(const char* name)
{
    m_currentHub = Text(name);
}

HubType LevelManager::GetHubType(const char* name)
{
    return static_cast<HubType>(GameUtil::GetHubType(Text(name)));
}

// The text belongs to m_hubOrder, so the pointer lasts until LoadPuzzlePieces rebuilds the order.
const char* LevelManager::GetFirstHub() const
{
    return m_hubOrder.empty() ? "" : m_hubOrder.front().c_str();
}

const char* LevelManager::GetNextHub(const char* name) const
{
    const std::string& hub = name ? std::string(name) : m_currentHub;
    auto it = std::find(m_hubOrder.begin(), m_hubOrder.end(), hub);
    // `hub` is bound to a temporary string that dies on return, so the failure paths must hand
    // back the caller's own pointer or the member's text instead of hub.c_str().
    const char* same = name ? name : m_currentHub.c_str();
    if (it == m_hubOrder.end())
    {
        Warning("Hub does not exist in hub order: %s!", hub.c_str());
        return same;
    }
    // The last hub is its own successor. A caller walking the order must compare the result with
    // the name it passed in to notice the end, as FindNextLevel does.
    if (it + 1 == m_hubOrder.end())
    {
        Warning("Hub %s is the last hub!", hub.c_str());
        return same;
    }
    return (it + 1)->c_str();
}

// Gives a usable reference for any name: an unknown hub falls back to the first hub in the order,
// and with no hubs loaded to a blank one. Changes made after such a fallback land in that other
// hub, so HasHub is the way to test a name beforehand.
Hub& LevelManager::GetHub(const char* name)
{
    if (Hub* hub = FindHub(Text(name)))
        return *hub;
    Warning("Invalid hub: %s!", Text(name));
    if (!m_hubOrder.empty())
        return m_hubs[m_hubOrder.front()];
    // Reset on each use, so that what a caller wrote into the blank hub earlier does not reappear.
    m_noHub = Hub();
    return m_noHub;
}

// Uses the same fallbacks as GetHub, so the list may belong to the first hub when the current name
// is unknown.
std::vector<HubLevel>& LevelManager::GetCurrentHubLevels()
{
    if (Hub* hub = FindHub(m_currentHub))
        return hub->levels;
    Warning("Invalid current hub: %s!", m_currentHub.c_str());
    if (!m_hubOrder.empty())
        return m_hubs[m_hubOrder.front()].levels;
    m_noHub = Hub();
    return m_noHub.levels;
}

bool LevelManager::HasHub(const char* name) const
{
    return FindHub(Text(name)) != nullptr;
}

void LevelManager::UnlockHub(const char* name)
{
    if (Hub* hub = FindHub(Text(name)))
        hub->unlocked = true;
    else
        Warning("Trying to unlock invalid hub: %s!", Text(name));
}

bool LevelManager::IsHubComplete(const char* name)
{
    const Hub* hub = FindHub(Text(name));
    if (!hub)
    {
        Warning("Invalid hub: %s!", Text(name));
        return false;
    }
    // all_of is true for an empty range, so a hub without levels counts as complete.
    return std::all_of(hub->levels.begin(), hub->levels.end(),
                       [](const HubLevel& level) { return level.complete; });
}

// The total is three for each level, whatever is recorded for it: five levels give 15, even before
// one of them has been played.
void LevelManager::GetHubCollectibleCounts(const char* name, int* collected, int* total) const
{
    *collected = 0;
    const Hub* hub = FindHub(Text(name));
    if (!hub)
    {
        Warning("GetHubCollectibleCounts; Invalid hub: %s!", Text(name));
        *total = 0;
        return;
    }
    *total = 3 * static_cast<int>(hub->levels.size());
    for (const HubLevel& level : hub->levels)
    {
        // The cap keeps the collected count within the total. Two levels with four and one
        // collected records count as 3 + 1 out of 6.
        const size_t counted = std::min<size_t>(level.collectibles.size(), 3);
        for (size_t i = 0; i < counted; ++i)
            *collected += level.collectibles[i].collected ? 1 : 0;
    }
}

// Walks m_hubOrder and not the map, so a level listed in several hubs is attributed to the
// earliest in play order. at() finds each name because LoadPuzzlePieces puts it in both
// containers. Null means that no hub holds the level.
const char* LevelManager::FindHubOfLevel(const FileListEntry& key) const
{
    for (const std::string& name : m_hubOrder)
        if (FindLevel(m_hubs.at(name).levels, key) >= 0)
            return name.c_str();
    return nullptr;
}

// ---- Levels ----

bool LevelManager::IsLevelComplete(const FileListEntry& key)
{
    // The question is asked of the current hub: without one nothing was won; a level that hub
    // does not hold counts as complete, so what a script offers on a first play of the hub's
    // own levels (the new-item dialog) stays out of any other level.
    const Hub* hub = FindHub(m_currentHub);
    if (!hub)
    {
        Warning("Invalid hub: %s!", m_currentHub.c_str());
        return false;
    }
    const int index = FindLevel(hub->levels, key);
    if (index >= 0)
        return hub->levels[static_cast<size_t>(index)].complete;
    Warning("%s not found in hub %s", key.name.c_str(), m_currentHub.c_str());
    return true;
}

// Looks no further than the given hub: for its last level the answer is false, even if the
// following hub is open.
bool LevelManager::IsNextLevelUnlocked(const FileListEntry& key, const char* hubName)
{
    const std::string name = hubName ? hubName : m_currentHub;
    const Hub* hub = FindHub(name);
    if (!hub)
    {
        Warning("Invalid hub: %s!", name.c_str());
        return false;
    }
    const int index = FindLevel(hub->levels, key);
    if (index < 0)
    {
        Warning("Invalid level [%s] in hub [%s]!", key.name.c_str(), m_currentHub.c_str());
        return false;
    }
    const size_t next = static_cast<size_t>(index) + 1;
    return next < hub->levels.size() && hub->levels[next].unlocked;
}

bool LevelManager::IsFirstLevel(const FileListEntry& key) const
{
    for (const std::string& name : m_hubOrder)
    {
        const Hub& hub = m_hubs.at(name);
        // The first hub that has levels decides the answer; empty hubs before it are passed over.
        if (!hub.levels.empty())
            return SameLevel(hub.levels.front().key, key);
    }
    return false;
}

// Stays within one hub and wraps around: in a hub of A, B and C, the level after C is A. A null
// key asks for the first level. The result is null for an unknown hub, an empty hub or a level the
// hub does not hold, and the locked state of the returned level is not considered.
HubLevel* LevelManager::GetNextLevel(const char* hubName, const FileListEntry* key)
{
    const std::string name = hubName ? hubName : m_currentHub;
    Hub* hub = FindHub(name);
    if (!hub)
    {
        Warning("Invalid current hub: %s!", name.c_str());
        return nullptr;
    }
    if (hub->levels.empty())
        return nullptr;
    if (!key)
        return &hub->levels.front();
    const int index = FindLevel(hub->levels, *key);
    if (index < 0)
    {
        Warning("Invalid level [%s] in hub [%s]!", key->name.c_str(), m_currentHub.c_str());
        return nullptr;
    }
    const size_t next = static_cast<size_t>(index) + 1;
    if (next >= hub->levels.size())
    {
        Warning("No more levels in the hub %s!", name.c_str());
        return &hub->levels.front();
    }
    return &hub->levels[next];
}

// Unlike GetNextLevel, this goes on into later hubs when the current one ends. With hubs A, B
// (locked) and C (open) in that order, the last level of A leads to the first level of C. Without
// a current hub it returns null and gives no warning.
HubLevel* LevelManager::FindNextLevel(const FileListEntry& key)
{
    if (m_currentHub.empty())
        return nullptr;
    Hub* current = FindHub(m_currentHub);
    const int index = current ? FindLevel(current->levels, key) : -1;
    if (index < 0)
    {
        Warning("Invalid level [%s] in hub [%s]!", key.name.c_str(), m_currentHub.c_str());
        return nullptr;
    }
    const size_t next = static_cast<size_t>(index) + 1;
    if (next < current->levels.size())
        return &current->levels[next];

    Printf("End of Hub %s\n", m_currentHub.c_str());
    // Each hub name appears once in the order, so this walk visits every hub at most once.
    std::string r = GetNextHub(m_currentHub.c_str());
    for (;;)
    {
        // GetNextHub returns the same name when there is nothing after it, so equality means the
        // current hub is the last. The key is the hub's last level at this point, and GetNextLevel
        // therefore wraps to its first.
        if (r == m_currentHub)
            return GetNextLevel(nullptr, &key);
        Hub& hub = m_hubs.at(r);
        if (hub.unlocked)
        {
            Printf("Checking Hub %s\n", r.c_str());
            if (!hub.levels.empty())
                return &hub.levels.front();
        }
        else
            Printf("Skipping Hub %s (locked)\n", r.c_str());
        // Reached for a locked hub and also for an open one without levels. An unchanged name
        // marks the end of the order, and the player is sent back to the start of the current hub.
        const std::string n = GetNextHub(r.c_str());
        if (n == r)
            return GetNextLevel(nullptr, &key);
        r = n;
    }
}

bool LevelManager::IsPlainLevelFileName(const std::string& name)
{
    // An empty name passes, which lets an empty entry be stored as "no last level". Any other name
    // may contain neither kind of slash, so it cannot name a file in a subfolder.
    return name.empty() ||
           (Filepath::IsContainedName(name) && name.find_first_of("/\\") == std::string::npos);
}

void LevelManager::SetLastPlayed(const FileListEntry& level, const char* hub)
{
    // The test comes before both assignments, so a refused level leaves the earlier level and its
    // hub together as a matching pair.
    if (!IsPlainLevelFileName(level.filename))
    {
        Warning("Not kept as the last played level: '%s' is no level file name",
                level.filename.c_str());
        return;
    }
    m_lastPlayedLevel = level;
    m_lastPlayedHub = Text(hub);
}

// ---- Completion ----

int LevelManager::FindCurrentHubLevel(const FileListEntry& key, Hub** hub)
{
    *hub = FindHub(m_currentHub);
    if (!*hub)
    {
        Warning("Invalid current hub: %s!", m_currentHub.c_str());
        return -1;
    }
    // *hub is already set here even if the level turns out to be missing, so callers have to test
    // the index and not the pointer.
    const int index = FindLevel((*hub)->levels, key);
    if (index < 0)
        Warning("Invalid level [%s] in hub [%s]!", key.name.c_str(), m_currentHub.c_str());
    return index;
}

// Records a win in the current hub: it marks the level, merges its collectibles, pays unlock
// credits, opens bonus levels, then opens what follows and saves. Saving comes last so that the
// profile holds all of these changes. A level the current hub does not hold changes no progress
// and is not saved.
void LevelManager::CompleteLevel(const FileListEntry& key,
                                 const std::vector<CollectibleRecord>& collectibles, int seconds)
{
    // Reset before the early return, so the count describes this call alone and does not repeat
    // bonus levels from an earlier win.
    m_bonusLevelsUnlocked = 0;
    Hub* hub = nullptr;
    const int index = FindCurrentHubLevel(key, &hub);
    if (index < 0)
        return;
    HubLevel& level = hub->levels[static_cast<size_t>(index)];
    level.complete = true;

    // The same collectibles collected fewer times than before keep the better record.
    bool replace = true;
    // Records are compared by position. With three matching hashes, two collected before and one
    // now, the old record stays; an equal or higher count replaces it. A different length or hash
    // means another set of collectibles, for which the old count says nothing, so the new list is
    // taken.
    if (level.collectibles.size() == collectibles.size())
    {
        int storedCount = 0;
        int newCount = 0;
        bool differ = false;
        for (size_t i = 0; i < collectibles.size(); ++i)
        {
            if (level.collectibles[i].blueprintHash != collectibles[i].blueprintHash)
            {
                differ = true;
                break;
            }
            storedCount += level.collectibles[i].collected ? 1 : 0;
            newCount += collectibles[i].collected ? 1 : 0;
        }
        if (!differ && newCount < storedCount)
            replace = false;
    }

    if (replace)
    {
        const bool story = GetHubType(m_currentHub.c_str()) == HT_Story;
        int earned = 0;
        for (size_t i = 0; i < collectibles.size(); ++i)
        {
            // Filling up the list first lets the old and new records be compared and assigned by
            // the same index.
            if (i >= level.collectibles.size())
                level.collectibles.push_back(CollectibleRecord());
            CollectibleRecord& stored = level.collectibles[i];
            // A credit is paid for the step from not collected to collected, so replaying a level
            // does not pay twice for the same slot. Stored yes, no, no against new yes, yes, no
            // earns one credit. This must run before the assignment below overwrites the old
            // state.
            if (story && collectibles[i].collected && !stored.collected)
            {
                ++m_unlockCredits;
                ++earned;
            }
            stored = collectibles[i];
        }
        // Drops old records beyond the new list, which remain when the level now has fewer
        // collectibles.
        level.collectibles.resize(collectibles.size());

        if (story && earned > 0)
        {
            Printf("Unlock credits earned: %d (Total=%d)\n", earned, m_unlockCredits);
            // Counted afresh from the stored records, which already include this win. Spent
            // credits play no part, so spending them does not delay the bonus levels.
            int sum = 0;
            for (const auto& [name, other] : m_hubs)
            {
                // The bonus hub needs its own test because GetHubType reports it as a story hub;
                // its collectibles do not count towards opening its own levels.
                if (name == kBonusHub || GetHubType(name.c_str()) != HT_Story)
                    continue;
                for (const HubLevel& l : other.levels)
                    for (const CollectibleRecord& record : l.collectibles)
                        sum += record.collected ? 1 : 0;
            }
            Hub* bonus = FindHub(kBonusHub);
            if (!bonus)
                Warning("Invalid bonus hub: %s!", kBonusHub);
            else if (sum >= m_bonusLevelCost)
            {
                // Every bonus level uses up its share, whether it was open already or not.
                for (HubLevel& bonusLevel : bonus->levels)
                {
                    if (!bonusLevel.unlocked)
                    {
                        bonusLevel.unlocked = true;
                        ++m_bonusLevelsUnlocked;
                        Printf("Bonus level unlocked: %s\n", bonusLevel.key.name.c_str());
                    }
                    // With a cost of 10 and 25 collected, the first bonus level leaves 15 and the
                    // second leaves 5, so the loop stops with two levels open.
                    sum -= m_bonusLevelCost;
                    if (sum < m_bonusLevelCost)
                        break;
                }
            }
        }
    }

    // `hub` and `level` stay valid: nothing above adds or removes hubs or levels.
    const size_t next = static_cast<size_t>(index) + 1;
    // Winning the last level opens the listed hubs, even if earlier levels are still incomplete.
    // Any other level opens the one after it, except in the bonus hub, where the collectible count
    // above decides.
    if (next >= hub->levels.size())
    {
        const std::vector<std::string> unlocks = hub->unlockHubs;
        for (const std::string& name : unlocks)
            UnlockHub(name.c_str());
    }
    else if (m_currentHub != kBonusHub)
        hub->levels[next].unlocked = true;

    if (Metrics* metrics = Metrics::GetInstance())
    {
        metrics->SendEvent("Level", "Complete", key.name, seconds);
        // The value sent is the length of the stored list, including records that are not
        // collected.
        metrics->SendEvent("Level", "Collectibles", key.name,
                           static_cast<int>(level.collectibles.size()));
        metrics->SendView("CompleteLevel/" + key.name, "InGame");
    }
    (void)SaveProfile(); // a failure is told by the profile guard
}

// A reduced form of CompleteLevel: it leaves collectibles, credits, bonus levels and metrics alone
// and opens no further hubs. The next level is opened in the bonus hub as well.
void LevelManager::MarkCurrentLevelComplete(const FileListEntry& key)
{
    Hub* hub = nullptr;
    const int index = FindCurrentHubLevel(key, &hub);
    if (index < 0)
        return;
    hub->levels[static_cast<size_t>(index)].complete = true;
    const size_t next = static_cast<size_t>(index) + 1;
    if (next < hub->levels.size())
        hub->levels[next].unlocked = true;
    (void)SaveProfile(); // a failure is told by the profile guard
}

// Opens the current hub's levels and the hubs it leads to, but does not save the profile itself.
void LevelManager::UnlockAll()
{
    Hub* hub = FindHub(m_currentHub);
    if (!hub)
    {
        Warning("Invalid current hub: %s!", m_currentHub.c_str());
        return;
    }
    for (size_t i = 0; i < hub->levels.size(); ++i)
    {
        hub->levels[i].unlocked = true;
        // The last level is opened without being marked, so it is still there to be won: three
        // fresh levels become complete, complete and merely open.
        if (i + 1 < hub->levels.size())
            hub->levels[i].complete = true;
    }
    const std::vector<std::string> unlocks = hub->unlockHubs;
    for (const std::string& name : unlocks)
        UnlockHub(name.c_str());
}

// ---- The screens' view ----

std::string LevelManager::GetHubTitle(const std::string& hub) const
{
    const Hub* found = FindHub(hub);
    return found ? found->title : std::string();
}

void LevelManager::GetHubCollectibleCounts(const std::string& hub, int* collected, int* total) const
{
    *collected = 0;
    *total = 0;
    // Looking the hub up first avoids the warning of the other overload, so an unknown hub quietly
    // yields 0 of 0. The c_str() matters: it selects the const char* overload, where passing the
    // string would call this method again without end.
    if (FindHub(hub))
        GetHubCollectibleCounts(hub.c_str(), collected, total);
}

// Builds copies in play order, so changes a screen makes do not reach the progress. An unknown
// current hub gives an empty list, without the fallback to the first hub that GetCurrentHubLevels
// has.
std::vector<MenuHubLevel> LevelManager::GetCurrentHubMenuLevels() const
{
    std::vector<MenuHubLevel> levels;
    const Hub* hub = FindHub(m_currentHub);
    if (!hub)
        return levels;
    levels.reserve(hub->levels.size());
    for (const HubLevel& level : hub->levels)
    {
        MenuHubLevel menu;
        menu.name = level.key.name;
        menu.fileName = level.key.filename;
        menu.title = level.title;
        menu.unlocked = level.unlocked;
        menu.complete = level.complete;
        for (const CollectibleRecord& record : level.collectibles)
            menu.collectibles.push_back({record.collected, record.blueprint});
        levels.push_back(std::move(menu));
    }
    return levels;
}

// Null means that the cursor is past the end of the order or that the name there has no
// unlockable. Otherwise the result points to m_menuUnlock, which the next successful call
// overwrites, so a caller that needs it longer must copy it.
const MenuUnlockable* LevelManager::GetUnlockInProgress() const
{
    if (m_unlockCursor >= m_unlockOrder.size())
        return nullptr;
    const auto it = m_unlockables.find(m_unlockOrder[m_unlockCursor]);
    if (it == m_unlockables.end())
        return nullptr;
    const Unlockable& unlockable = it->second;
    m_menuUnlock.name = unlockable.name;
    m_menuUnlock.progress = unlockable.progress;
    m_menuUnlock.cost = unlockable.cost;
    // The same object is refilled on each call; without this the items of earlier calls would pile
    // up.
    m_menuUnlock.items.clear();
    for (const auto& item : unlockable.items)
        m_menuUnlock.items.push_back(item.first);
    return &m_menuUnlock;
}
