// The screens' game-flow requests, sent to the World.
#include "world/WorldScreenFlow.h"

#include "creator/Creator.h"
#include "platform/SoundInterpreter.h"
#include "screens/ScreenFlow.h"
#include "world/World.h"

namespace
{
class WorldFlow : public IScreenFlow
{
public:
    void ShowMainMenu() override
    {
        if (World* world = World::GetInstance())
            world->RequestMainMenu();
    }
    void ShowPuzzleMap(const char* hub) override
    {
        if (World* world = World::GetInstance())
            world->RequestPuzzleMap(hub);
    }
    void PlayLevel(const Filepath::Path& level, int directory) override
    {
        if (World* world = World::GetInstance())
            world->RequestLevel(level, directory);
    }
    void EditLevel(const Filepath::Path& level) override
    {
        if (World* world = World::GetInstance())
            world->RequestLevelEditor(level);
    }
    std::string GetSelectedHub() const override
    {
        World* world = World::GetInstance();
        return world ? world->GetCurrentHub() : std::string();
    }
    void SelectHub(const char* hub) override
    {
        if (World* world = World::GetInstance())
            world->SetCurrentHub(hub);
    }
    FileListEntry GetLastLevelPlayed() const override
    {
        World* world = World::GetInstance();
        return world ? world->GetProgress().GetLastPlayedLevel() : FileListEntry();
    }
    void ReloadCurrentLevel() override
    {
        if (World* world = World::GetInstance())
            world->RequestReload();
    }
    void QuitGame() override
    {
        if (World* world = World::GetInstance())
            world->RequestQuit();
    }
    std::optional<int> GetRunSpeed() const override
    {
        if (World* world = World::GetInstance())
            return world->GetGameSpeed();
        return std::nullopt;
    }
    void SetRunSpeed(int speed) override
    {
        if (World* world = World::GetInstance())
            world->SetGameSpeed(speed);
    }
    std::string TakeMenuNotice() override
    {
        World* world = World::GetInstance();
        return world ? world->TakePlayerNotice() : std::string();
    }
    void PlayStateMusic() override
    {
        World* world = World::GetInstance();
        SoundInterpreter* sound = SoundInterpreter::GetInstance();
        if (!world || !sound)
            return;
        if (world->IsInMainMenu())
            sound->PlayMusic("FEMusic", 0);
        else if (world->IsInCreator() && world->GetCreator())
        {
            world->GetCreator()->PlayBuildMusic();
            sound->SetMusicVolume(-1500);
        }
    }
};
} // namespace

IScreenFlow& GetWorldScreenFlow()
{
    static WorldFlow flow;
    return flow;
}
