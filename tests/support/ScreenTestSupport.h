// Shared fixture of the screen tests: the game's own screen files from data/, the input
// manager fed with SDL events, a sound service that records what the screens play, and fakes of
// the game flow and of the level manager that record what the screens ask of them.
#pragma once

#include "gui/GUIScreen.h"
#include "gui/InputManager.h"
#include "progress/GameUtil.h"
#include "progress/MenuProgress.h"
#include "screens/ScreenFlow.h"
#include "sound/SoundInterpreter.h"
#include "support/RecordingSound.h"
#include "support/TestSupport.h"

#include <SDL2/SDL.h>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CustomLevelLibrary;
class TextExt;
class Widget;
class LevelManager;

namespace ScreenTest
{
// A widget's text with every character outside ASCII shown as '?', for comparisons.
inline std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

using RecordingSound = TestSupport::RecordingSound;

// The game flow's requests as lines ("puzzle map LevelEditor", "level name|file 0", ...).
class RecordingFlow : public IScreenFlow
{
public:
    void ShowMainMenu() override { requests.push_back("main menu"); }
    void ShowPuzzleMap(const char* hub) override
    {
        requests.push_back(std::string("puzzle map ") + (hub ? hub : "(none)"));
    }
    void PlayLevel(const Filepath::Path& level, int directory) override
    {
        requests.push_back("level " + level.GetAlias() + "|" + level.GetPath() + " " +
                           std::to_string(directory));
    }
    void EditLevel(const Filepath::Path& level) override
    {
        requests.push_back("editor " + level.GetAlias() + "|" + level.GetPath());
    }
    std::string GetSelectedHub() const override { return hub; }
    void SelectHub(const char* name) override { hub = name ? name : ""; }
    FileListEntry GetLastLevelPlayed() const override { return lastPlayed; }

    std::vector<std::string> requests;
    std::string hub;
    FileListEntry lastPlayed;
};

// A level manager of a few hubs and an ordered list of unlockables paid one credit at a time.
class FakeProgress : public IMenuProgress
{
public:
    const std::vector<std::string>& GetHubOrder() const override { return order; }
    std::string GetHubTitle(const std::string& hub) const override { return "Title " + hub; }
    void GetHubCollectibleCounts(const std::string& hub, int* collected, int* total) const override
    {
        const auto it = counts.find(hub);
        *collected = it == counts.end() ? 0 : it->second.first;
        *total = it == counts.end() ? 0 : it->second.second;
    }
    std::vector<MenuHubLevel> GetCurrentHubMenuLevels() const override { return levels; }
    const MenuUnlockable* GetUnlockInProgress() const override
    {
        return cursor < unlockables.size() ? &unlockables[cursor] : nullptr;
    }
    int GetUnlockCredits() const override { return credits; }
    bool ObtainUnlockable(int amount) override;
    bool SaveProfile() override
    {
        ++saves;
        return true;
    }
    int GetNewBonusLevelCount() const override { return newBonus; }
    void ClearNewBonusLevelCount() override { newBonus = 0; }

    std::vector<std::string> order;
    std::map<std::string, std::pair<int, int>> counts;
    std::vector<MenuHubLevel> levels;
    std::vector<MenuUnlockable> unlockables;
    size_t cursor = 0;
    int credits = 0;
    int saves = 0;
    int newBonus = 0;
};

// The game's state as the Creator's screens see it: the hub named, no run, and the custom-level
// libraries of a level manager when one is set.
class HubGameState : public GameUtil::IGameState
{
public:
    std::string GetCurrentHubName() const override { return hub; }
    bool IsCurrentLevelFirst() const override { return false; }
    // As the game's: a player's level is shown by the name its library holds.
    std::wstring GetLevelDisplayName(int kind, const char* fileName) const override;
    CustomLevelLibrary* GetLevelLibrary(int kind) override;
    std::string hub = "Forest";
    LevelManager* levels = nullptr;
};

// A rectangle on the screen, in pixels.
struct Rect
{
    float left, top, right, bottom;
};
// "(left, top)-(right, bottom)", in whole pixels.
std::string Describe(const Rect& r);
// Whether `inner` lies inside `outer`, give or take a pixel.
bool Inside(const Rect& inner, const Rect& outer);
// Where a widget's picture is drawn, when it draws one.
std::optional<Rect> PictureRect(const Widget* widget);
// Where a widget's animation (a button's picture) is drawn now, at its current scale.
std::optional<Rect> AnimationRect(const Widget* widget);
// Where a widget's text is drawn, by its style.
Rect TextRect(const Widget* widget, const TextExt& text);

class ScreenFixture : public ::testing::Test
{
protected:
    // `dataArchive` is the folder under data/ served as DATA: ("data_title", "data_fe").
    void SetUpScreens(const std::string& dataArchive);
    void SetUp() override { SetUpScreens("data_fe"); }
    void TearDown() override;

    // Input through the input manager to `target` (the screen owner's HandleInput).
    void Click(float x, float y);
    void Key(SDL_Scancode scancode);
    void Type(const char* utf8);
    void Pump();
    // n updates of dt seconds through `tick`.
    void Tick(float dt, int n = 1);
    // The centre of a widget on screen.
    Vector2 CentreOf(const Widget* widget) const;
    void ClickWidget(const Widget* widget);
    // After SetUpScreens, the game's shipped data as the game's folder serves it: DATA: also
    // serves the named packs and the loose data folder, LEVELS:game/ holds the story levels,
    // CLOUD: an empty custom-level folder; the game's strings are loaded (into a string pool
    // made for the test when there is none, gone at TearDown).
    void ServeShippedData(std::initializer_list<const char*> packs = {});
    // The story levels of the puzzle map DATA: serves, hub by hub, as (hub, file name) pairs.
    static std::vector<std::pair<std::string, std::string>> PuzzleMapLevels();

    std::function<bool(const InputEvent&)> target;
    std::function<void(float)> tick;

    std::unique_ptr<TestSupport::AliasTableScope> aliases;
    std::unique_ptr<TestSupport::RandomStateScope> randomState;
    std::unique_ptr<SoundInterpreterScope> soundScope;
    RecordingSound* sound = nullptr;
    RecordingFlow flow;
    FakeProgress progress;
    InputManager* input = nullptr;
    std::string scratch;

private:
    bool m_ownStringPool = false;
};
} // namespace ScreenTest
