// A motion: a named set of frame animations played one at a time, the next picked at random
// among those whose repeat wait is over.
#pragma once

#include "animation/Animation.h"
#include "util/WeakHandle.h"

#include <map>
#include <memory>
#include <string>

class LuaTable;

namespace Anim
{
class Motion
{
public:
    // Repeat ranges are clamped to 0..kMaxFreq so a pick never takes more than this many draws.
    static constexpr int kMaxFreq = 100000;
    // Names and paths read from descriptions are cut to this many characters.
    static constexpr size_t kMaxNameLength = 254;

    struct AnimationEntry
    {
        std::string name;
        std::unique_ptr<Animation> animation;
        int minFreq = 0;
        int maxFreq = 0;
        // Advance calls after being started that the entry waits before it is due again.
        int threshold = 0;
        // Advance calls since the entry was last started or reset.
        int counter = 0;
        int savedThreshold = 0;
        int savedCounter = 0;
    };

    // Its animations' frames come from the sprites given (null: the process's).
    explicit Motion(SpriteManager* sprites = nullptr) : m_sprites(sprites) {}
    Motion(const Motion&) = delete;
    Motion& operator=(const Motion&) = delete;

    // Reads "Animations" of the current table: elements in order until the first one without
    // "Path", "Name", "MinFreq" or "MaxFreq".
    void Load(LuaTable& table);
    // Files a new entry under the name (replacing one of that name) with threshold
    // MinFreq + a draw in [0, MaxFreq - MinFreq]. MaxFreq below MinFreq is taken as MinFreq.
    void AddAnimation(const char* name, const char* path, int minFreq, int maxFreq, int playback);

    // Picks and starts the next animation among the due entries (one draw per shuffle step).
    void Advance();
    void StartAnimation(AnimationEntry* entry);
    void ResetRepeatCounts();

    void Update(Fixed dt);
    // True without a current entry.
    bool IsFinished() const { return !m_current || m_finished; }

    Animation* GetCurrentAnim() const { return m_current ? m_current->animation.get() : nullptr; }
    // "" without a current entry.
    const char* GetCurrentAnimName() const { return m_current ? m_current->name.c_str() : ""; }
    // Null with a warning when no entry has the name.
    Animation* GetAnimation(const char* name) const;
    bool HasAnimation(const char* name) const;
    const AnimationEntry* GetEntry(const char* name) const;
    size_t GetEntryCount() const { return m_entries.size(); }
    // Entries in the order the motion walks them (name order).
    const std::map<std::string, std::unique_ptr<AnimationEntry>>& GetEntries() const
    {
        return m_entries;
    }

    void ReloadSprites();
    void SaveStartState();
    void RestoreStartState();

    // A handle that answers null once this motion is destroyed (what scripts hold).
    Util::WeakHandle<Motion> GetHandle() { return Util::WeakHandle<Motion>(this, m_life); }

private:
    // Name order: the walk decides the order of the due list before its shuffle, so it must
    // not depend on a hash table's layout.
    std::map<std::string, std::unique_ptr<AnimationEntry>> m_entries;
    AnimationEntry* m_current = nullptr;
    bool m_finished = false;
    AnimationEntry* m_savedCurrent = nullptr;
    bool m_savedFinished = false;
    SpriteManager* m_sprites;
    Util::LifeToken m_life;
};

// The first element of the list 0..count-1 after the shuffle that draws RandomIntGenerator(i + 1)
// for i = 1..count-1 and swaps elements i and j (count - 1 draws, none for count <= 1).
int ShuffledFirst(int count);
} // namespace Anim
