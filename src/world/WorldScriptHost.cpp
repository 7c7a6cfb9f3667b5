// The game script hosts over the Simulator, the World and its Creator.
#include "world/WorldScriptHost.h"

#include "creator/Builder.h"
#include "creator/Creator.h"
#include "creator/LevelEditor.h"
#include "creator/ui/CollectiblesGroup.h"
#include "extensions/EmotionManager.h"
#include "object/LevelRunning.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "simulator/Simulator.h"
#include "world/World.h"
#include "world/WorldProgress.h"

namespace
{
const std::vector<Object*>& NoObjects()
{
    static const std::vector<Object*> none;
    return none;
}
} // namespace

// ---- SimulatorScriptHost ----

SimulatorScriptHost::SimulatorScriptHost(Simulator* simulator, CollectiblesGroup* collectibles)
    : m_simulator(simulator), m_collectibles(collectibles)
{
}

EmotionManager* SimulatorScriptHost::GetEmotions() const
{
    Simulator* simulator = GetSimulator();
    return simulator ? simulator->GetEmotionManager() : nullptr;
}

Object* SimulatorScriptHost::CreateObject(const char* blueprint, const Vector2F& position)
{
    ObjectManager* objects = ObjectManager::GetInstance();
    Object* object = objects ? objects->CreateObject(blueprint) : nullptr;
    if (!object)
        return nullptr;
    if (Simulator* simulator = GetSimulator())
        simulator->AddObject(object);
    object->ForcePosition(position);
    object->SetUpdate(true);
    return object;
}

void SimulatorScriptHost::CollectItem(uint32_t blueprintHash)
{
    if (m_collectibles)
        m_collectibles->CollectItem(blueprintHash);
}

bool SimulatorScriptHost::HasSimulator() const
{
    return GetSimulator() != nullptr;
}

bool SimulatorScriptHost::IsSimulating() const
{
    return IsLevelRunning();
}

bool SimulatorScriptHost::IsPaused() const
{
    const Simulator* simulator = GetSimulator();
    return simulator && simulator->IsPaused();
}

void SimulatorScriptHost::SetPaused(bool paused)
{
    if (Simulator* simulator = GetSimulator())
        simulator->SetPaused(paused);
}

void SimulatorScriptHost::SetWinFlag()
{
    if (Simulator* simulator = GetSimulator())
        simulator->SetWinFlagFromScript();
}

Vector2F SimulatorScriptHost::GetGravity() const
{
    const Simulator* simulator = GetSimulator();
    return simulator ? simulator->GetGravity() : Vector2F();
}

void SimulatorScriptHost::SetGravity(const Vector2F& gravity)
{
    if (Simulator* simulator = GetSimulator())
        simulator->SetGravity(gravity);
}

void SimulatorScriptHost::CreateExplosion(const Vector2F& position, Fixed holeRadius,
                                          Fixed blastRadius, Fixed strength, Fixed lift)
{
    if (Simulator* simulator = GetSimulator())
        simulator->CreateExplosion(position, holeRadius, blastRadius, strength, lift);
}

void SimulatorScriptHost::WakeUpNearbyObjects(const Object* object)
{
    // The Simulator wakes the objects around this one; the object itself is not changed.
    if (Simulator* simulator = GetSimulator(); simulator && object)
        simulator->WakeUpNearbyObjects(const_cast<Object*>(object));
}

void SimulatorScriptHost::AddEmotion(unsigned emotion, unsigned amount)
{
    if (EmotionManager* emotions = GetEmotions())
        emotions->AddEmotion(static_cast<int>(emotion), static_cast<int64_t>(amount), false);
}

unsigned SimulatorScriptHost::GetCurrentEmotion() const
{
    const EmotionManager* emotions = GetEmotions();
    return emotions ? static_cast<unsigned>(emotions->GetCurrentEmotion()) : 0u;
}

Object* SimulatorScriptHost::GetHero(unsigned emotion) const
{
    if (const EmotionManager* emotions = GetEmotions())
        if (Object* hero = emotions->GetObject(static_cast<int>(emotion)))
            return hero;
    // A level whose emotion manager holds no heroes has one hero, the happy one.
    const Simulator* simulator = GetSimulator();
    return simulator && emotion == EMOTION_Happy ? simulator->GetHero() : nullptr;
}

void SimulatorScriptHost::AddBackgroundImage(const char* name, const Vector2& position,
                                             const Vector2& velocity, float speed,
                                             const Colour& colour, float scale, float repeat,
                                             float offset)
{
    if (Simulator* simulator = GetSimulator())
        simulator->AddBackgroundImage(name, position, velocity, speed, colour, scale, repeat,
                                      offset);
}

void SimulatorScriptHost::AddForegroundImage(const char* name, const Vector2& position,
                                             const Vector2& velocity, float speed,
                                             const Colour& colour, float scale, float repeat,
                                             float offset)
{
    if (Simulator* simulator = GetSimulator())
        simulator->AddForegroundImage(name, position, velocity, speed, colour, scale, repeat,
                                      offset);
}

Object* SimulatorScriptHost::GetObjectByID(unsigned id) const
{
    const Simulator* simulator = GetSimulator();
    return simulator ? simulator->GetObjectByID(static_cast<int>(id)) : nullptr;
}

const std::vector<Object*>& SimulatorScriptHost::GetCurrentObjects() const
{
    const Simulator* simulator = GetSimulator();
    return simulator ? simulator->GetCurrentObjects() : NoObjects();
}

const std::vector<Object*>& SimulatorScriptHost::GetSpawnedObjects() const
{
    const Simulator* simulator = GetSimulator();
    return simulator ? simulator->GetSpawnedObjects() : NoObjects();
}

// ---- WorldScriptHost ----

Creator* WorldScriptHost::GetCreator() const
{
    return m_world.GetCreator();
}

Simulator* WorldScriptHost::GetSimulator() const
{
    return m_world.GetSimulator();
}

bool WorldScriptHost::IsInMainMenu() const
{
    return m_world.IsInMainMenu();
}

int WorldScriptHost::GetGameSpeed() const
{
    return m_world.GetGameSpeed();
}

void WorldScriptHost::SetGameSpeed(int speed)
{
    m_world.SetGameSpeed(speed);
}

Object* WorldScriptHost::CreateObject(const char* blueprint, const Vector2F& position)
{
    return m_world.CreateObject(blueprint, position);
}

LevelManager* WorldScriptHost::GetLevelManager()
{
    return &m_world.GetProgress().GetLevelManager();
}

CreatorKind WorldScriptHost::GetCreatorKind() const
{
    const Creator* creator = GetCreator();
    if (!creator)
        return CreatorKind::kNone;
    return creator->GetKind();
}

bool WorldScriptHost::IsCreatorActing() const
{
    const Creator* creator = GetCreator();
    return creator && creator->GetCurrentAction();
}

bool WorldScriptHost::HasOpenModal() const
{
    Creator* creator = GetCreator();
    return creator && creator->GetScreen().HasOpenModal();
}

FileListEntry WorldScriptHost::GetCreatorLevel() const
{
    const Creator* creator = GetCreator();
    if (!creator)
        return {};
    const Filepath::Path& file = creator->GetLevelFile();
    return {file.GetAlias(), file.GetPath()};
}

bool WorldScriptHost::IsCustomLevel() const
{
    const auto* builder = dynamic_cast<const Builder*>(GetCreator());
    return !builder || builder->IsCustom();
}

void WorldScriptHost::SaveLevelToFolder(const char* name, int directory, int flag)
{
    Creator* creator = GetCreator();
    if (!creator || !name)
        return;
    // The level's own file name when the name is the level's; else a file named after it.
    const Filepath::Path& file = creator->GetLevelFile();
    const Filepath::Path level = file.GetAlias() == name && !file.GetPath().empty()
                                     ? file
                                     : Filepath::Path(name, std::string(name) + ".vrk");
    creator->SaveLevelToFolder(level, directory, flag != 0);
}

void WorldScriptHost::LoadLevel(const FileListEntry& key, int directory)
{
    if (Creator* creator = GetCreator())
        creator->LoadLevel(Filepath::Path(key.name, key.filename), directory);
}

LevelEditor* WorldScriptHost::GetLevelEditor() const
{
    return dynamic_cast<LevelEditor*>(GetCreator());
}

void WorldScriptHost::CopySelection()
{
    if (LevelEditor* editor = GetLevelEditor())
        editor->CopySelection();
}

void WorldScriptHost::PasteItems()
{
    if (LevelEditor* editor = GetLevelEditor())
        editor->PasteItems();
}

void WorldScriptHost::SelectAll()
{
    if (LevelEditor* editor = GetLevelEditor())
        editor->SelectAll();
}

void WorldScriptHost::ShowClickables(bool show)
{
    if (Creator* creator = GetCreator())
        creator->ShowClickables(show);
}

void WorldScriptHost::ShowNewItem(const char* item, const char* title, const char* text)
{
    if (Creator* creator = GetCreator())
        creator->ShowNewItem(item ? item : "", title ? title : "", text ? text : "");
}

void WorldScriptHost::UnlockToolbar()
{
    if (Creator* creator = GetCreator())
        creator->GetToolbar().UnlockAll();
}

void WorldScriptHost::Undo()
{
    if (Creator* creator = GetCreator())
        creator->Undo();
}

void WorldScriptHost::ReloadLevel()
{
    if (Creator* creator = GetCreator())
        creator->ReloadLevel();
}

void WorldScriptHost::CallTutorialFunction(const char* name)
{
    if (Creator* creator = GetCreator(); creator && name)
        creator->CallTutorialFunction(name);
}

void WorldScriptHost::ShowTutorialWidget(const char* name, bool visible)
{
    if (Creator* creator = GetCreator(); creator && name)
        creator->ShowLevelScriptWidget(name, visible);
}

void WorldScriptHost::CollectItem(uint32_t blueprintHash)
{
    if (Creator* creator = GetCreator())
        creator->GetCollectibles().CollectItem(blueprintHash);
}
