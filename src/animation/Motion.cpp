// Motions: entries with repeat ranges, the random pick of the next animation, snapshots.
#include "animation/Motion.h"

#include "script/LuaTable.h"
#include "util/Log.h"
#include "util/Random.h"

#include <algorithm>
#include <climits>

namespace Anim
{
namespace
{
int ClampFreq(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, 0, Motion::kMaxFreq));
}

int SaturatingAdd(int a, int b)
{
    return static_cast<int>(std::min<int64_t>(int64_t(a) + b, INT_MAX));
}
} // namespace

int ShuffledFirst(int count)
{
    // Only index 0 is followed: at step i the element at index i is still i, so a swap with
    // index 0 brings i to the front. The draws are those of the whole shuffle.
    int first = 0;
    RandomIntGenerator generator;
    for (int i = 1; i < count; ++i)
    {
        const int j = generator(i + 1) % (i + 1);
        if (j == 0)
            first = i;
    }
    return first;
}

void Motion::Load(LuaTable& table)
{
    if (!table.PushTable("Animations"))
        return;
    for (int index = 1;; ++index)
    {
        if (!table.PushTable(index))
            break;
        std::string path, name;
        uint32_t minFreq = 0, maxFreq = 0;
        const bool complete = table.GetString("Path", &path) && table.GetString("Name", &name) &&
                              table.GetUnsigned("MinFreq", &minFreq) &&
                              table.GetUnsigned("MaxFreq", &maxFreq);
        bool reverse = false, pingPong = false;
        table.GetBool("ReversePlayback", &reverse);
        table.GetBool("PingPong", &pingPong);
        table.PopTable();
        if (!complete)
            break;
        path.resize(std::min(path.size(), kMaxNameLength));
        name.resize(std::min(name.size(), kMaxNameLength));
        const int playback = reverse    ? Animation::kReverse
                             : pingPong ? Animation::kPingPong
                                        : Animation::kForward;
        // Read as unsigned: a negative number arrives as a huge one and is clamped.
        AddAnimation(name.c_str(), path.c_str(), ClampFreq(int64_t(minFreq)),
                     ClampFreq(int64_t(maxFreq)), playback);
    }
    table.PopTable();
}

void Motion::AddAnimation(const char* name, const char* path, int minFreq, int maxFreq,
                          int playback)
{
    const int lo = ClampFreq(minFreq);
    int hi = ClampFreq(maxFreq);
    if (hi < lo)
    {
        Warning("%s: MaxFreq %d below MinFreq %d; using %d", name, maxFreq, minFreq, lo);
        hi = lo;
    }
    auto entry = std::make_unique<AnimationEntry>();
    entry->name = name;
    entry->animation = std::make_unique<Animation>(path, playback, false, m_sprites);
    entry->minFreq = lo;
    entry->maxFreq = hi;
    entry->counter = 0;
    entry->threshold =
        lo + Random::GetIntRange(VRIK_RANDOM_TAG("GET RANDOM INT RANGE"), 0, hi - lo);
    auto& slot = m_entries[entry->name];
    AnimationEntry* replaced = slot.get();
    slot = std::move(entry);
    // A replaced entry must not stay current: its successor takes its place from frame 0.
    if (replaced && m_current == replaced)
        m_current = slot.get();
    if (replaced && m_savedCurrent == replaced)
        m_savedCurrent = slot.get();
}

void Motion::StartAnimation(AnimationEntry* entry)
{
    if (!entry)
        return;
    entry->counter = 0;
    entry->threshold = entry->minFreq + ShuffledFirst(entry->maxFreq - entry->minFreq + 1);
    m_current = entry;
    entry->animation->Restart();
}

void Motion::Advance()
{
    if (m_entries.empty())
        return;
    // Every round adds one to each counter until one is due; the rounds are taken at once.
    int rounds = INT_MAX;
    for (const auto& [name, entry] : m_entries)
        rounds = std::min(rounds, std::max(1, entry->threshold - entry->counter));
    const auto isDue = [](const AnimationEntry& entry) { return entry.counter >= entry.threshold; };
    int due = 0;
    for (const auto& [name, entry] : m_entries)
    {
        entry->counter = SaturatingAdd(entry->counter, rounds);
        due += isDue(*entry);
    }
    // The due entries are counted, not gathered: this runs for every animating object whenever
    // its animation ends, and takes no allocation.
    int pick = ShuffledFirst(due);
    for (const auto& [name, entry] : m_entries)
        if (isDue(*entry) && pick-- == 0)
        {
            StartAnimation(entry.get());
            return;
        }
}

void Motion::ResetRepeatCounts()
{
    for (const auto& [name, entry] : m_entries)
    {
        entry->counter = 0;
        entry->threshold =
            entry->minFreq + Random::GetIntRange(VRIK_RANDOM_TAG("GET RANDOM INT RANGE"), 0,
                                                 entry->maxFreq - entry->minFreq);
    }
}

void Motion::Update(Fixed dt)
{
    if (!m_current)
        return;
    m_current->animation->Update(dt);
    m_finished = m_current->animation->IsFinished();
}

const Motion::AnimationEntry* Motion::GetEntry(const char* name) const
{
    auto it = m_entries.find(name ? name : "");
    return it == m_entries.end() ? nullptr : it->second.get();
}

Animation* Motion::GetAnimation(const char* name) const
{
    const AnimationEntry* entry = GetEntry(name);
    if (!entry)
    {
        Warning("%s animation does not exist!", name ? name : "(null)");
        return nullptr;
    }
    return entry->animation.get();
}

bool Motion::HasAnimation(const char* name) const
{
    return GetEntry(name) != nullptr;
}

void Motion::ReloadSprites()
{
    for (const auto& [name, entry] : m_entries)
        entry->animation->ReloadSprites();
}

void Motion::SaveStartState()
{
    for (const auto& [name, entry] : m_entries)
    {
        entry->savedThreshold = entry->threshold;
        entry->savedCounter = entry->counter;
        entry->animation->SaveState();
    }
    m_savedCurrent = m_current;
    m_savedFinished = m_finished;
}

void Motion::RestoreStartState()
{
    for (const auto& [name, entry] : m_entries)
    {
        entry->threshold = entry->savedThreshold;
        entry->counter = entry->savedCounter;
        entry->animation->RestoreState();
    }
    m_current = m_savedCurrent;
    m_finished = m_savedFinished;
}
} // namespace Anim
