// The World: the game's state machine. It owns the screen on show (main menu, puzzle map or a
// Creator), switches between them through requests that run as multi-frame transitions with
// a loading screen, swaps the resource packs on the way, and drives every per-frame service
// from its frame scheduler.
#pragma once

#include "extensions/CreatorKind.h"
#include "util/Filepath.h"
#include "util/Singleton.h"
#include "world/FrameScheduler.h"
#include "world/WorldProgress.h"

#include <memory>
#include <string>

class Creator;
struct CreatorContext;
class GameScriptHost;
class KeySource;
class MainMenu;
class Object;
class PuzzleMap;
class RunningLevel;
class Simulator;
struct Vector2F;
class WorldScreenFlow;
class WorldServices;
class ScreenViewer;
class WorldTour;
namespace Anim
{
class Animation;
}
namespace GameUtil
{
class IGameState;
}

class World : public Singleton<World>
{
public:
    enum State
    {
        kMainMenu = 0,
        kPuzzleMap = 1,
        kCreator = 2,
        kInitial = 3, // only before the first transition has completed
    };
    enum Transition
    {
        kNoTransition = 0,
        kToMainMenu = 1,
        kToPuzzleMap = 2,
        kToLevelEditor = 3,
        kToLevel = 4,
    };
    // The resource packs: base archives; the ".hi" or ".lo" variant is loaded with each.
    static constexpr const char* kCommonPack = "ROOT:data_common.zelp";
    static constexpr const char* kTitlePack = "ROOT:data_title.zelp";
    static constexpr const char* kFrontEndPack = "ROOT:data_fe.zelp";
    static constexpr const char* kGamePack = "ROOT:data_game.zelp";
    // A transition whose packs keep failing this long gives up with a message on screen.
    static constexpr double kPackRetrySeconds = 10.0;

    // The singleton is made by Create(services, clock) (the module passes the engine's services
    // and the performance counter, tests their fakes); GetInstance is null before the module
    // "World" and after its shutdown.

    // ---- Requests: each records a pending transition that the next Update runs ----
    // The application's start: music at -300 mB, then the main menu.
    void Start();
    void RequestMainMenu();
    // The hub name is copied; null shows the hub list (or the last played hub).
    void RequestPuzzleMap(const char* hub);
    void RequestLevelEditor(const Filepath::Path& level);
    // Directory: a GameUtil::LevelDirectory; 1 (the game's levels) builds the story Builder,
    // any other kind the custom one.
    void RequestLevel(const Filepath::Path& level, int directory);
    // The Creator is swapped for the other mode on its level (edit <-> test run).
    void RequestReload();
    // The level in play stopped being playable (its script met a bound, or `level`, read in its
    // place, did not read; the Creator's refusal says why): the player is told, and the
    // message's OK goes back to the puzzle map. The log names `level`, else the level in play.
    void RefuseCurrentLevel(const Filepath::Path& level = Filepath::Path());
    int GetState() const { return m_state; }
    int GetPendingTransition() const { return m_pending; }
    bool IsCreatorSwitchPending() const { return m_switchCreator; }
    // Seconds the main loop may rest before an update has work to do (0: update now): the next
    // due timer, the loading animation's next tick while a loading screen waits for its dance,
    // at once while a transition has work to run. Events end a rest early.
    double GetRestSeconds() const;
    bool IsInMainMenu() const { return m_state == kMainMenu; }
    bool IsInCreator() const { return m_state == kCreator; }

    // ---- Frames ----
    // The per-frame entry: runs a pending transition, else feeds the screens and fires the
    // timers (the interface timer presents the frame).
    void Update();
    // The graphics engine's render callback.
    void Render();
    bool IsQuitRequested() const { return m_quit; }
    void RequestQuit() { m_quit = true; }

    // 0 slow, 1 normal, 2 fast, 3 debug slow motion; sets the sound pitch and the simulation
    // tick. Any other value is kept and logged but changes no pitch and runs the normal tick.
    void SetGameSpeed(int speed);
    int GetGameSpeed() const { return m_gameSpeed; }
    // Seconds between simulation ticks for the current speed and simulation state: 1/60 while
    // nothing is simulated, else 1/15, 1/37.5, 1/60 and 1/3 for speeds 0 to 3 (1/37.5 for any
    // other speed).
    double GetSimulationPeriod() const;
    static double SimulationPeriod(bool simulating, int speed);
    float GetRenderFraction() const { return m_renderFraction; }

    // ---- Loading screen ----
    // Begins (or nests) a loading screen and shows it at once.
    void BeginLoadingScreen();
    // Long loads call this: the loading animation advances when its tick is due.
    void UpdateLoadingScreen();
    // The same on the singleton: the progress callback of the pack and texture loaders.
    static void OnLoadProgress();
    int GetLoadingScreenCount() const { return m_loadingCount; }
    int GetDanceLoopCount() const { return m_danceLoops; }
    int GetTipIndex() const { return m_tipIndex; }
    bool IsDanceMirrored() const { return m_danceMirrored; }
    const Anim::Animation* GetDance() const { return m_dance.get(); }
    // Picks a dance other than the last one shown (uniformly), and a tip other than the one
    // on show; both with the C library generator.
    void PickLoadingDance();
    void PickLoadingTip();
    // Reads the loading screens' picture unless it is at hand. It stays loaded from one
    // loading screen to the next (a change of art set drops it).
    void LoadLoadingPicture();
    // A uniform pick among 0..count-1 other than `previous` (-1: any), with the C library
    // generator.
    static int PickDifferent(int count, int previous);

    // ---- Packs and resolution ----
    // Loads an archive with its atlases unless it is loaded; false (logged) when it fails.
    [[nodiscard]] bool LoadPack(const char* path);
    bool IsHighResolution() const { return m_highResolution; }
    // True once a transition gave up on packs that would not load; the World then shows the
    // message and does nothing else.
    bool HasFailed() const { return m_failed; }

    // ---- The running level ----
    // Makes the level the Creators play and edit (the module "Simulator", after the World's);
    // true when it exists. Destroy takes the Creator down first, then the level.
    bool CreateRunningLevel();
    void DestroyRunningLevel();
    // The running level's Simulator; null outside the module "Simulator".
    Simulator* GetSimulator() const;

    // ---- Screens and objects ----
    Creator* GetCreator() const { return m_creator.get(); }
    MainMenu* GetMainMenu() const { return m_mainMenu.get(); }
    PuzzleMap* GetPuzzleMap() const { return m_puzzleMap.get(); }
    // Loads the game packs for the current state and makes a Builder of that kind unless one
    // runs; false when a pack failed.
    bool CreateBuilder(bool custom);
    // Deletes the current Creator (first thing at shutdown).
    void ResetCreator();
    // A new object of the blueprint at the position, added to the Simulator and updating; null
    // when the object manager cannot make it.
    Object* CreateObject(const char* blueprint, const Vector2F& position);

    // The level manager's state as the World uses it.
    WorldProgress& GetProgress() { return m_progress; }
    const std::string& GetCurrentHub() const { return m_progress.GetCurrentHub(); }
    void SetCurrentHub(const char* hub) { m_progress.SetCurrentHub(hub); }
    // The notice the player should see on the next screen ("$<id>"), once; empty when none.
    std::string TakePlayerNotice();
    // Shows a waiting notice on the screen in view (a message box), unless a dialog is open
    // or a screen is loading; it waits for a later frame then.
    void ShowPlayerNotice();
    // Before the store's notice: "$1430" (a store file was refused at start-up).
    static constexpr const char* kNoticeStoreFileRefused = "$1430";

    FrameScheduler& GetScheduler() { return *m_scheduler; }
    WorldServices& GetServices() { return *m_services; }

private:
    friend class Singleton<World>;
    World(std::unique_ptr<WorldServices> services, FrameClock clock);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    // Takes the store's notice, when it has one, into m_storeNotice.
    void PullStoreNotice();

    enum class Phase
    {
        Fresh,
        Working,
        Waiting,
    };
    enum Procedure
    {
        kProcMainMenu,
        kProcPuzzleMap,
        kProcLevelEditor,
        kProcLevel,
        kProcSwitchCreator,
        kProcCount,
    };
    struct ProcedureState
    {
        Phase phase = Phase::Fresh;
        int loadingScreens = 0; // loading screens this procedure began and still holds
    };
    template <class Work> bool RunProcedure(Procedure procedure, int target, Work work);
    void QueueTransition(int transition);
    static Procedure ProcedureOf(int transition);
    void BeginCountedLoadingScreen(Procedure procedure);
    void EndLoadingScreens(ProcedureState& state);
    void TickLoadingAnimation();
    void OnLoadingAnimTimer();
    void Present();
    // With "-framestats": "Frame statistics: <what> at <monotonic seconds>", for timing a
    // transition's steps.
    void LogFrameStep(const char* what) const;
    bool RunPendingTransition();

    bool WorkMainMenu();
    bool WorkPuzzleMap();
    bool WorkLevelEditor();
    bool WorkLevel();
    bool WorkSwitchCreator();
    // The level (alias = level name, path = file name) into a Creator, as every transition
    // into one opens it. The Builder (made already) refuses a level that does not read: the
    // message, and the way back to the map (false). OpenEditor makes the editor the Creator; for a
    // level that does not read it starts a new level instead, keeping a file with content as
    // it is and saying why, and it creates a missing or empty file under the level's name.
    bool OpenInBuilder(const Filepath::Path& level, int directory);
    void OpenEditor(const Filepath::Path& level);
    bool ReloadCreator();
    void ChooseHub();
    bool ClearCreatorLevel();
    // What the World's Creators work with: its flow and its progress.
    CreatorContext MakeCreatorContext();
    bool LevelFileHasContent(const Filepath::Path& level, int directory) const;

    std::string Variant(const char* base) const;
    void UnloadPack(const std::string& path);
    void UnloadPackPair(const char* base);
    // After the screen that used a pack pair has gone (its effects stopped and textures
    // released when it was open): the pair goes, the resolution is applied again and the
    // default image reloaded, only when the resolution changed with `reloadOnlyIfChanged`.
    bool UnloadScreenPacks(bool screenWasOpen, const char* base, bool reloadOnlyIfChanged);
    bool UnloadTitlePacks();
    bool UnloadFrontEndPacks();
    bool UnloadGamePacks();
    [[nodiscard]] bool LoadGamePacks();
    [[nodiscard]] bool ReloadGamePacks();
    // Into the main menu or the puzzle map (target): what the state left holds goes, and the
    // target's pack pair is loaded over the common pack; false while a step must be retried.
    [[nodiscard]] bool EnterScreenPacks(int target);
    // The game's packs in place for a Creator, coming from the current state: the title or
    // front-end packs go; a running Creator reloads them, after clearing its level when
    // `clearCreatorLevel`.
    [[nodiscard]] bool EnterGamePacks(bool clearCreatorLevel);
    bool ApplyResolution(bool* changed);
    [[nodiscard]] bool SwitchCommonPack();
    void NoteTransitionOutcome(bool complete);
    void GiveUp();
    // The message for a level the Creator refused to open (or stopped while it was played),
    // with its reason (paths taken out, one line, at most kMaxRefusalLength characters), and
    // the way back to the map.
    static constexpr size_t kMaxRefusalLength = 200;
    static std::string RefusalText(const std::string& reason, bool whilePlayed = false);
    void RefuseLevel(const Filepath::Path& level, bool whilePlayed = false);

    void OnScreenTimer();
    void OnUITimer();
    void OnSimulationTimer();
    void OnStatsTimer();
    void RenderLoadingScreen();
    void RenderMessage(const char* text);
    void OnStateEntered();
    void ReleaseOtherStates(int target);

    float m_renderFraction = 0.0f;
    std::unique_ptr<MainMenu> m_mainMenu;
    std::unique_ptr<PuzzleMap> m_puzzleMap;
    // The input manager's keys, which the level reads for its hot keys (made with it).
    std::unique_ptr<KeySource> m_keys;
    // Declared before the Creator, which works on its Simulator.
    std::unique_ptr<RunningLevel> m_level;
    std::unique_ptr<Creator> m_creator;
    std::unique_ptr<Anim::Animation> m_loadingPicture;
    std::unique_ptr<Anim::Animation> m_dance;
    bool m_danceMirrored = false;
    int m_state = kInitial;
    int m_pending = kNoTransition;
    Filepath::Path m_transitionLevel;
    int m_transitionDirectory = 0;
    bool m_transitionHasHub = false;
    std::string m_transitionHub;
    int m_loadingCount = 0;
    // A store file refused at start-up, told after the profile's notice; empty when none.
    std::string m_storeNotice;
    int m_danceLoops = -1;
    int m_tipIndex = -1;
    int m_lastDance = -1;
    bool m_quit = false;
    bool m_switchCreator = false;
    bool m_highResolution = false;
    int m_gameSpeed = 1;

    std::unique_ptr<WorldServices> m_services;
    std::unique_ptr<FrameScheduler> m_scheduler;
    WorldProgress m_progress;
    std::unique_ptr<GameUtil::IGameState> m_gameState;
    std::unique_ptr<WorldScreenFlow> m_flow;
    std::unique_ptr<WorldTour> m_tour;
    // A screen file shown on its own in place of the game's screens ("-screen <name>").
    std::unique_ptr<ScreenViewer> m_viewer;
    // What the game's scripts reach of the World: installed for the World's whole life.
    std::unique_ptr<GameScriptHost> m_scriptHost;
    GameScriptHost* m_previousScriptHost = nullptr;

    ProcedureState m_procedures[kProcCount];
    Filepath::Path m_reloadLevel;                         // the level a creator switch carries over
    CreatorKind m_reloadKind = CreatorKind::kLevelEditor; // the kind of the Creator switched
    std::string m_rememberedPicture; // loading media dropped by a resolution switch
    std::string m_rememberedDance;
    uint32_t m_rememberedDanceFrame = 0;
    bool m_fontsStale = false;
    bool m_presenting = false;
    bool m_failed = false;
    // "-framestats": every second the count of presented frames, the first frame of each
    // screen and each start and end of a run, logged with the monotonic clock for
    // bench/frame_cost.sh.
    bool m_frameLog = false;
    // The last level's work refused its level (the Creator shows only the reason).
    bool m_levelRefused = false;
    uint64_t m_framesPresented = 0;
    // Interface ticks so far; each one's frame marker carries the low 32 bits.
    uint64_t m_uiFrames = 0;
    int m_lastDrawnScreen = -2;
    bool m_runLogged = false;    // the last run state logged was a running one
    bool m_packFailed = false;   // a pack failed in the current attempt
    bool m_retrying = false;     // the last attempt at a transition's work did not complete
    int64_t m_lastAttempt = 0;   // counter value of that attempt
    int64_t m_failingSince = -1; // counter value of the first failed attempt in a row
    std::string m_failedPack;
};

// Module "World": makes the World over the engine's services and clock. World::Destroy ends it.
bool InitWorldModule();
