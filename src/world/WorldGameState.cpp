// The World's answers to the game utilities.
#include "world/WorldGameState.h"

#include "creator/Creator.h"
#include "progress/CustomLevelLibrary.h"
#include "progress/LevelManager.h"
#include "world/World.h"

namespace
{
class WorldGameState final : public WorldState
{
public:
    explicit WorldGameState(World& world) : m_world(world) {}

    std::string GetCurrentHubName() const override { return m_world.GetCurrentHub(); }
    bool IsCurrentLevelFirst() const override
    {
        FileListEntry key;
        return CurrentLevel(&key) && Levels().IsFirstLevel(key);
    }
    std::wstring GetLevelDisplayName(int kind, const char* fileName) const override
    {
        const CustomLevelLibrary* library = Levels().GetLevelLibrary(kind);
        const CustomLevelEntry* entry = library ? library->FindEntry(fileName) : nullptr;
        return entry ? entry->name : std::wstring();
    }
    // The level's hero was lost: its Creator counts down, then looks at the hero.
    void OnHeroLost(HeroLoss loss) override
    {
        if (Creator* creator = m_world.GetCreator())
        {
            if (loss == HeroLoss::LeftTheWorld)
                creator->Play().CheckHeroAliveShort();
            else
                creator->Play().CheckHeroAliveLong();
        }
    }
    bool IsStoryHub() const override { return GameUtil::GetHubType(m_world.GetCurrentHub()) == 0; }
    CustomLevelLibrary* GetLevelLibrary(int kind) override
    {
        return Levels().GetLevelLibrary(kind);
    }
    void CheckAchievements() override { Levels().CheckAchievements(); }
    // Listed: the Creator's level (name and file name alike) is a level of one of the hubs.
    bool IsCurrentLevelListed() const override
    {
        FileListEntry key;
        return CurrentLevel(&key) && Levels().FindHubOfLevel(key) != nullptr;
    }

private:
    LevelManager& Levels() const { return m_world.GetProgress().GetLevelManager(); }
    // The Creator's level as a hub level's key (alias = level name, path = file name).
    bool CurrentLevel(FileListEntry* key) const
    {
        const Creator* creator = m_world.GetCreator();
        if (!creator || creator->Files().GetLevelFile().IsEmpty())
            return false;
        key->name = creator->Files().GetLevelFile().GetAlias();
        key->filename = creator->Files().GetLevelFile().GetPath();
        return true;
    }

    World& m_world;
};
} // namespace

std::unique_ptr<WorldState> CreateWorldGameState(World& world)
{
    return std::make_unique<WorldGameState>(world);
}
