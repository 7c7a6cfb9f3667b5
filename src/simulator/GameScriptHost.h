// What the game script library reaches of the running game: the World and its Creator, the
// Simulator and the level manager. The game hands its level one host; without one every script
// function answers as in the main menu with no simulation (neutral values, warnings where the
// function's guard has one).
#pragma once

#include "extensions/CreatorKind.h"
#include "math/Colour.h"
#include "math/Fixed.h"
#include "math/Vector2F.h"
#include "util/FileSystem.h"

#include <memory>
#include <string>
#include <vector>

class AreaScene;
class AreaBody;
class LevelManager;
class Object;
class ObjectManager;

class GameScriptHost
{
public:
    virtual ~GameScriptHost() = default;

    // ---- World ----
    virtual bool IsInMainMenu() const { return false; }
    virtual int GetGameSpeed() const { return 1; }
    virtual void SetGameSpeed(int /*speed*/) {}
    virtual Object* CreateObject(const char* /*blueprint*/, const Vector2F& /*position*/)
    {
        return nullptr;
    }
    virtual LevelManager* GetLevelManager() { return nullptr; }

    // ---- Creator ----
    // The Creator in use: none in the main menu and on the puzzle map.
    virtual CreatorKind GetCreatorKind() const { return CreatorKind::kNone; }
    // An action of the Creator in progress (the simulation and modal dialogs are asked apart).
    virtual bool IsCreatorActing() const { return false; }
    virtual bool HasOpenModal() const { return false; }
    // The level the Creator holds (name and file name) and whether it is a custom level (the
    // player's own or a downloaded one) rather than a level of the story hubs.
    virtual FileListEntry GetCreatorLevel() const { return {}; }
    virtual bool IsCustomLevel() const { return true; }
    // Saves the editor's level; false when it was not saved (the editor tells the player why).
    [[nodiscard]] virtual bool SaveLevelToFolder(const char* /*name*/, int /*directory*/,
                                                 int /*flag*/)
    {
        return false;
    }
    virtual void LoadLevel(const FileListEntry& /*key*/, int /*directory*/) {}
    virtual void CopySelection() {}
    virtual void PasteItems() {}
    virtual void SelectAll() {}
    virtual void UnlockToolbar() {}
    virtual void Undo() {}
    virtual void ReloadLevel() {}
    virtual void ShowClickables(bool /*show*/) {}
    virtual void CallTutorialFunction(const char* /*name*/) {}
    // Shows or hides a widget of the level script's own screen.
    virtual void ShowTutorialWidget(const char* /*name*/, bool /*visible*/) {}
    virtual void ShowNewItem(const char* /*item*/, const char* /*title*/, const char* /*text*/) {}
    virtual void CollectItem(uint32_t /*blueprintHash*/) {}

    // ---- Simulator ----
    virtual bool HasSimulator() const { return false; }
    virtual bool IsSimulating() const { return false; }
    virtual bool IsPaused() const { return false; }
    virtual void SetPaused(bool /*paused*/) {}
    virtual void SetWinFlag() {}
    virtual Vector2F GetGravity() const { return {}; }
    virtual void SetGravity(const Vector2F& /*gravity*/) {}
    // False when the explosion was refused (warned: no run going on, a negative radius).
    [[nodiscard]] virtual bool CreateExplosion(const Vector2F& /*position*/, Fixed /*a*/,
                                               Fixed /*b*/, Fixed /*c*/, Fixed /*d*/)
    {
        return false;
    }
    virtual void WakeUpNearbyObjects(const Object* /*object*/) {}
    virtual void AddEmotion(unsigned /*emotion*/, unsigned /*amount*/) {}
    // The emotion manager's current emotion and the hero object of an emotion (null when the
    // emotion has none).
    virtual unsigned GetCurrentEmotion() const { return 0; }
    virtual Object* GetHero(unsigned /*emotion*/) const { return nullptr; }
    virtual void AddBackgroundImage(const char* /*name*/, const Vector2& /*position*/,
                                    const Vector2& /*velocity*/, float /*a*/,
                                    const Colour& /*colour*/, float /*b*/, float /*c*/, float /*d*/)
    {
    }
    virtual void AddForegroundImage(const char* /*name*/, const Vector2& /*position*/,
                                    const Vector2& /*velocity*/, float /*a*/,
                                    const Colour& /*colour*/, float /*b*/, float /*c*/, float /*d*/)
    {
    }
    virtual Object* GetObjectByID(unsigned /*id*/) const { return nullptr; }
    // The active list while simulating, else the level list; in drawing order. By default the
    // installed simulation view's list.
    virtual const std::vector<Object*>& GetCurrentObjects() const;
    // The objects added while the simulation runs.
    virtual const std::vector<Object*>& GetSpawnedObjects() const;
    // The blueprints of those objects, whose drawing order the calls on a blueprint's objects
    // and the area effects go by; null: every object draws alike. By default the installed
    // simulation view's.
    virtual const ObjectManager* GetBlueprints() const;
    // The current and spawned objects as the area effects see them, for one effect; null
    // without a Simulator.
    virtual std::unique_ptr<AreaScene> MakeAreaScene();
};

// The "Game" library answers to the current running level's host (what the level was handed,
// Simulator::GetScriptHost); only while no level is current, to the host installed here.
namespace GameScript
{
// The host of scripts run while no level is current (not owned); null uninstalls it.
void SetHost(GameScriptHost* host);
// The installed host, null when none is.
GameScriptHost* GetInstalledHost();
// The installed host, else the neutral one.
GameScriptHost& GetHost();
// The host with every neutral answer.
GameScriptHost& Neutral();
} // namespace GameScript
