// The screens' game-flow requests, sent to the World by default.
#include "game/ui/ScreenFlow.h"

#include "game/World.h"

namespace
{
// Forwards each screen request to the World, or to whatever flow SetScreenFlow installed in its
// place. The World is looked up on every call rather than stored, so this object can exist before
// the World is created and after it is deleted. Without a World, requests are dropped and queries
// return empty values.
class WorldFlow : public IScreenFlow
{
public:
    void RequestMainMenu() override
    {
        if (World* world = World::GetInstance())
            world->RequestMainMenu();
    }
    void RequestPuzzleMap(const char* hub) override
    {
        if (World* world = World::GetInstance())
            world->RequestPuzzleMap(hub);
    }
    void RequestLevel(const Filepath::Path& level, int directory) override
    {
        if (World* world = World::GetInstance())
            world->RequestLevel(level, directory);
    }
    void RequestLevelEditor(const Filepath::Path& level) override
    {
        if (World* world = World::GetInstance())
            world->RequestLevelEditor(level);
    }
    std::string GetCurrentHub() const override
    {
        World* world = World::GetInstance();
        return world ? world->GetCurrentHub() : std::string();
    }
    void SetCurrentHub(const char* hub) override
    {
        if (World* world = World::GetInstance())
            world->SetCurrentHub(hub);
    }
    FileListEntry GetLastPlayedLevel() const override
    {
        World* world = World::GetInstance();
        // The entry is returned by value, so the caller's copy does not depend on the World
        // staying alive.
        return world ? world->GetProgress().GetLastPlayedLevel() : FileListEntry();
    }
};

WorldFlow g_worldFlow;
// Null selects g_worldFlow.
IScreenFlow* g_flow = nullptr;
} // namespace

void SetScreenFlow(IScreenFlow* flow)
{
    // Not owned: a replacement must stay alive until another flow or null is set.
    g_flow = flow;
}

IScreenFlow& GetScreenFlow()
{
    return g_flow ? *g_flow : g_worldFlow;
}
