// The installed game script host and the neutral one used without it.
#include "simulator/GameScriptHost.h"

#include "extensions/SimulationView.h"
#include "simulator/ObjectAreaScene.h"

namespace
{
// Null means that GetHost answers with the neutral host.
GameScriptHost* s_host = nullptr;
} // namespace

const std::vector<Object*>& GameScriptHost::GetCurrentObjects() const
{
    return SimulationQuery::CurrentObjects();
}

const std::vector<Object*>& GameScriptHost::GetSpawnedObjects() const
{
    // Static, because the caller gets a reference that must outlive the call.
    static const std::vector<Object*> none;
    return none;
}

const ObjectManager* GameScriptHost::GetBlueprints() const
{
    return SimulationQuery::Blueprints();
}

std::unique_ptr<AreaScene> GameScriptHost::MakeAreaScene()
{
    if (!HasSimulator())
        return nullptr;
    // The getters are virtual, so a derived host that overrides them feeds its own gravity, lists
    // and blueprints into the scene.
    return std::make_unique<ObjectAreaScene>(GetGravity(), GetCurrentObjects(), GetSpawnedObjects(),
                                             GetBlueprints());
}

namespace GameScript
{
void SetHost(GameScriptHost* host)
{
    s_host = host;
}

GameScriptHost* GetInstalledHost()
{
    return s_host;
}

GameScriptHost& GetHost()
{
    return s_host ? *s_host : Neutral();
}

GameScriptHost& Neutral()
{
    // The base class itself serves as the neutral host, so changing a default answer there changes
    // what scripts get without a game.
    static GameScriptHost neutral;
    return neutral;
}
} // namespace GameScript
