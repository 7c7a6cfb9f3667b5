// Level manager: the unlockables, the unlock cursor and credits, and their part of the profile.
#include "progress/LevelManager.h"
#include "script/LuaTable.h"
#include "util/HashString.h"
#include "util/Log.h"

#include <algorithm>

namespace
{
// Credits and progress read from a profile are kept below this, so adding to them never
// overflows.
constexpr int kMaxStoredCredits = 1 << 24;

int ClampStored(int value, const char* what, const std::string& name)
{
    if (value < 0 || value > kMaxStoredCredits)
    {
        const int clamped = std::clamp(value, 0, kMaxStoredCredits);
        Warning("Loading profile: %s of %s out of range (%d); using %d", what, name.c_str(), value,
                clamped);
        return clamped;
    }
    return value;
}
} // namespace

void LevelManager::LoadUnlockables()
{
    m_unlockables.clear();
    m_unlockOrder.clear();
    m_unlockCursor = 0;
    m_bonusLevelCost = 0;
    LuaTable table;
    if (!LoadDataTable(table, Filepath::Path(kUnlockablesPath)))
        return;
    int bonusCost = 0;
    if (table.GetInt("BonusLevelCost", &bonusCost))
    {
        if (bonusCost < 0)
            Warning("Unlockables: BonusLevelCost %d is negative; refused", bonusCost);
        else
            m_bonusLevelCost = bonusCost;
    }
    if (table.PushTable("Unlockables"))
    {
        for (int i = 1; table.PushTable(i); ++i)
        {
            std::string name;
            if (!table.GetString("name", &name))
            {
                table.PopTable();
                continue;
            }
            int cost = 0;
            table.GetInt("cost", &cost);
            if (cost < 0)
            {
                Warning("Unlockable %s has a negative cost (%d); refused", name.c_str(), cost);
                table.PopTable();
                continue;
            }
            const uint32_t hash = HashString(name);
            Unlockable& unlockable = m_unlockables[hash];
            unlockable.name = name;
            unlockable.items.clear();
            unlockable.cost = cost;
            unlockable.progress = 0;
            if (table.PushTable("items"))
            {
                for (int item = 1;; ++item)
                {
                    std::string itemName;
                    if (!table.GetString(std::to_string(item).c_str(), &itemName))
                        break;
                    unlockable.items.emplace_back(itemName, HashString(itemName));
                }
                table.PopTable();
            }
            if (unlockable.items.empty())
                Warning("Unlockable has no items: %s", name.c_str());
            m_unlockOrder.push_back(hash);
            table.PopTable();
        }
        table.PopTable();
    }
    m_unlockCursor = m_unlockOrder.size();
}

void LevelManager::ResetUnlocks()
{
    for (auto& [hash, unlockable] : m_unlockables)
        unlockable.progress = 0;
    m_unlockCursor = 0;
    m_unlockCredits = 0;
}

Unlockable* LevelManager::UnlockableAt(size_t position)
{
    if (position >= m_unlockOrder.size())
        return nullptr;
    auto it = m_unlockables.find(m_unlockOrder[position]);
    return it == m_unlockables.end() ? nullptr : &it->second;
}

Unlockable* LevelManager::GetUnlockInProgress()
{
    return UnlockableAt(m_unlockCursor);
}

const Unlockable* LevelManager::FindUnlockable(const char* name) const
{
    auto it = m_unlockables.find(HashString(name));
    return it == m_unlockables.end() ? nullptr : &it->second;
}

bool LevelManager::FindNextUnlock()
{
    for (m_unlockCursor = 0; m_unlockCursor < m_unlockOrder.size(); ++m_unlockCursor)
    {
        const Unlockable* unlockable = UnlockableAt(m_unlockCursor);
        if (unlockable && unlockable->progress < unlockable->cost)
        {
            Printf("Next available unlock: %s\n", unlockable->name.c_str());
            return true;
        }
    }
    Printf("No next available unlock.\n");
    return false;
}

bool LevelManager::ObtainUnlockable(int amount)
{
    Unlockable* unlockable = GetUnlockInProgress();
    if (!unlockable)
        return false;
    if (unlockable->IsOwned())
        return FindNextUnlock();
    if (m_unlockCredits <= 0 || amount < 0)
        return false;
    const int spend = std::min(m_unlockCredits, amount);
    unlockable->progress += spend;
    m_unlockCredits -= spend;
    if (unlockable->progress > unlockable->cost)
    {
        m_unlockCredits += unlockable->progress - unlockable->cost;
        unlockable->progress = unlockable->cost;
    }
    if (unlockable->progress == unlockable->cost)
        Printf("Unlockable obtained: %s\n", unlockable->name.c_str());
    return true;
}

bool LevelManager::IsItemUnlocked(uint32_t itemHash) const
{
    bool listed = false;
    for (const auto& [hash, unlockable] : m_unlockables)
    {
        const bool lists = std::any_of(unlockable.items.begin(), unlockable.items.end(),
                                       [&](const auto& item) { return item.second == itemHash; });
        if (!lists)
            continue;
        if (unlockable.IsOwned())
            return true;
        listed = true;
    }
    return !listed;
}

void LevelManager::SaveUnlocks(LuaTable& table)
{
    if (!table.NewTable("Unlocks") || !table.PushTable("Unlocks"))
        return;
    table.NewTable("Owned");
    table.PushTable("Owned");
    int index = 1;
    std::vector<uint32_t> written;
    for (uint32_t hash : m_unlockOrder)
    {
        const Unlockable& unlockable = m_unlockables.at(hash);
        if (!unlockable.IsOwned() ||
            std::find(written.begin(), written.end(), hash) != written.end())
            continue;
        written.push_back(hash);
        table.NewTable(index);
        table.PushTable(index);
        ++index;
        table.SetString("unlockable", unlockable.name.c_str());
        table.PopTable();
    }
    table.PopTable();
    if (const Unlockable* progress = GetUnlockInProgress())
    {
        table.NewTable("InProgress");
        table.PushTable("InProgress");
        table.SetString("unlockable", progress->name.c_str());
        table.SetInt("progress", &progress->progress);
        if (m_unlockCredits != 0)
            table.SetInt("points_remaining", &m_unlockCredits);
        table.PopTable();
    }
    table.PopTable();
}

void LevelManager::LoadUnlocks(LuaTable& table)
{
    ResetUnlocks();
    m_unlockCursor = m_unlockOrder.size();
    if (table.PushTable("Unlocks"))
    {
        if (table.PushTable("Owned"))
        {
            ForEachProfileElement(table,
                                  [&](int i)
                                  {
                                      if (!table.PushTable(i))
                                          return true;
                                      std::string name;
                                      if (table.GetString("unlockable", &name))
                                      {
                                          auto it = m_unlockables.find(HashString(name));
                                          if (it == m_unlockables.end())
                                          {
                                              Warning("Loading profile unlock not found: %s",
                                                      name.c_str());
                                              RefuseProfileElement();
                                          }
                                          else
                                              it->second.progress = it->second.cost;
                                      }
                                      table.PopTable();
                                      return true;
                                  });
            table.PopTable();
        }
        std::string name;
        if (table.PushTable("InProgress"))
        {
            if (table.GetString("unlockable", &name))
            {
                const uint32_t hash = HashString(name);
                auto position = std::find(m_unlockOrder.begin(), m_unlockOrder.end(), hash);
                if (position == m_unlockOrder.end())
                    Warning("Loading profile unlock in progress not found: %s", name.c_str());
                else
                {
                    m_unlockCursor = static_cast<size_t>(position - m_unlockOrder.begin());
                    Unlockable& unlockable = m_unlockables.at(hash);
                    int credits = 0;
                    if (table.GetInt("points_remaining", &credits))
                        m_unlockCredits = ClampStored(credits, "points_remaining", name);
                    int progress = 0;
                    if (table.GetInt("progress", &progress))
                    {
                        unlockable.progress = ClampStored(progress, "progress", name);
                        if (unlockable.cost < unlockable.progress)
                        {
                            const int refund = unlockable.progress - unlockable.cost;
                            Warning("Loading profile unlock in progress (%s) cost mismatch: "
                                    "Progress=%d Cost=%d",
                                    name.c_str(), unlockable.progress, unlockable.cost);
                            m_unlockCredits += refund;
                            Warning("Unlock credits refunded: %d (Total=%d)", refund,
                                    m_unlockCredits);
                            unlockable.progress = unlockable.cost;
                        }
                    }
                }
            }
            table.PopTable();
        }
        table.PopTable();
    }
    if (m_unlockCursor >= m_unlockOrder.size())
        FindNextUnlock();
}
