// The World: requests and their transitions, the resource packs, the resolution switch, the
// game speed and the screens it owns. The frame side (timers, drawing, loading screen) is in
// WorldFrame.cpp.
#include "world/World.h"

#include "animation/Animation.h"
#include "creator/Builder.h"
#include "creator/Creator.h"
#include "creator/CreatorPreload.h"
#include "creator/LevelEditor.h"
#include "creator/ui/CreatorScreen.h"
#include "fxengine/FXManager.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/ResourceAccess.h"
#include "gui/GUIScreen.h"
#include "gui/InputManager.h"
#include "gui/MessageBoxDialog.h"
#include "math/Vector2F.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "platform/StoreClient.h"
#include "progress/GameUtil.h"
#include "progress/LevelManager.h"
#include "screens/MainMenu.h"
#include "screens/PuzzleMap.h"
#include "screens/ScreenFlow.h"
#include "screens/ScreenViewer.h"
#include "simulator/KeySource.h"
#include "simulator/RunningLevel.h"
#include "simulator/Simulator.h"
#include "sound/SoundInterpreter.h"
#include "util/CommandLine.h"
#include "util/FileIO.h"
#include "util/Log.h"
#include "util/MessageRouter.h"
#include "util/PathScrub.h"
#include "util/StringPool.h"
#include "web/Metrics.h"
#include "world/WorldGameState.h"
#include "world/WorldScreenFlow.h"
#include "world/WorldScriptHost.h"
#include "world/WorldServices.h"
#include "world/WorldTour.h"

#include <cstdlib>

namespace
{
// Periods of the scheduler's timers, in seconds, as floats. The simulation timer's period
// follows the game speed (GetSimulationPeriod); 1/30 s is only its value before the first
// update.
constexpr float kScreenPeriod = 1.0f / 62.0f;
constexpr float kUIPeriod = 1.0f / 62.0f;
constexpr float kFirstSimulationPeriod = 1.0f / 30.0f;
constexpr float kStatsPeriod = 1.0f;
constexpr float kLoadingAnimPeriod = 4.0f / 15.0f;
// "This level cannot be opened:", followed by the reason.
const char* const kTextLevelRefused = "$01404";
const char* const kTextLevelStopped = "$01413";

const char* StateName(int state)
{
    switch (state)
    {
    case World::kMainMenu:
        return "the main menu";
    case World::kPuzzleMap:
        return "the puzzle map";
    case World::kCreator:
        return "the creator";
    default:
        return "the initial state";
    }
}
} // namespace

// ---- Module ----

WorldEngine World::Engine() const
{
    return m_services->GetEngine();
}

void World::SendView(const char* screen, const std::string& area) const
{
    if (Metrics* metrics = Engine().metrics)
        metrics->SendView(screen, area);
}

void World::StopAllEffects() const
{
    if (FXManager* effects = Engine().effects)
        effects->StopAllEffects();
}

bool InitWorldModule(std::unique_ptr<WorldServices> services)
{
    World::Create(std::move(services), FrameClock::System());
    return true;
}

// ---- Construction ----

namespace
{
bool g_previousAnimationResolution = false;
GameUtil::IGameState* g_previousGameState = nullptr;
IScreenFlow* g_previousScreenFlow = nullptr;
} // namespace

World::World(std::unique_ptr<WorldServices> services, FrameClock clock)
    : m_services(std::move(services)),
      m_scheduler(std::make_unique<FrameScheduler>(std::move(clock)))
{
    FrameScheduler& s = *m_scheduler;
    s.SetTimer(FrameScheduler::kScreenTimer, kScreenPeriod, [this] { OnScreenTimer(); });
    s.SetTimer(FrameScheduler::kUITimer, kUIPeriod, [this] { OnUITimer(); });
    s.SetTimer(FrameScheduler::kSimulationTimer, kFirstSimulationPeriod,
               [this] { OnSimulationTimer(); });
    s.SetTimer(FrameScheduler::kStatsTimer, kStatsPeriod, [this] { OnStatsTimer(); });
    s.SetTimer(FrameScheduler::kLoadingAnimTimer, kLoadingAnimPeriod,
               [this] { OnLoadingAnimTimer(); });
    s.frameStatistics[0] = 0.0f;

    m_highResolution = m_services->IsEngineHighResolution();
    g_previousAnimationResolution = Anim::Animation::IsHighResolution();
    Anim::Animation::SetHighResolution(m_highResolution);
    // The common pack stays loaded for the World's whole life; the fonts live in it. A pack
    // that does not load is warned as every pack is; the variant is asked for again by each
    // screen change (SwitchCommonPack), which ends in the broken-data message if it stays
    // missing.
    for (const std::string& pack : {std::string(kCommonPack), Variant(kCommonPack)})
        if (!m_services->LoadArchive(pack, nullptr))
            Warning("Failed to load ZELP: %s", pack.c_str());
    m_services->LoadAllAtlases();
    m_services->LoadFonts(m_highResolution);

    m_progress.SetCollectiblesSource(
        [this]
        {
            std::vector<CollectibleRecord> records;
            if (m_creator)
                for (const CollectiblesGroup::Item& item : m_creator->GetCollectibles().GetItems())
                    records.push_back({item.collected, item.blueprintHash, item.name});
            return records;
        });
    m_gameState = CreateWorldGameState(*this);
    g_previousGameState = GameUtil::GetGameState();
    GameUtil::SetGameState(m_gameState.get());
    gfx::SetLoadingScreenTick(&World::OnLoadProgress);
    g_previousScreenFlow = GetGameScreenFlow();
    m_flow = std::make_unique<WorldScreenFlow>(*this);
    SetGameScreenFlow(m_flow.get());

    m_scriptHost = std::make_unique<WorldScriptHost>(*this);
    m_previousScriptHost = GameScript::GetInstalledHost();
    GameScript::SetHost(m_scriptHost.get());
}

World::~World()
{
    DestroyRunningLevel();
    gfx::SetLoadingScreenTick(nullptr);
    if (GetGameScreenFlow() == m_flow.get())
        SetGameScreenFlow(g_previousScreenFlow);
    if (GameUtil::GetGameState() == m_gameState.get())
        GameUtil::SetGameState(g_previousGameState);
    m_loadingCount = 0;
    StopAllEffects();
    m_services->ClearTextures();
    for (const char* base : {kGamePack, kTitlePack, kFrontEndPack, kCommonPack})
        UnloadPack(base);
    for (const char* base : {kCommonPack, kTitlePack, kFrontEndPack, kGamePack})
        UnloadPack(Variant(base));
    m_tour.reset();
    m_viewer.reset();
    m_scheduler.reset();
    m_dance.reset();
    m_loadingPicture.reset();
    m_creator.reset();
    m_puzzleMap.reset();
    m_mainMenu.reset();
    Anim::Animation::SetHighResolution(g_previousAnimationResolution);
    // Scripts run while the screens and the Creator go; the host leaves last.
    if (GameScript::GetInstalledHost() == m_scriptHost.get())
        GameScript::SetHost(m_previousScriptHost);
}

// ---- Requests ----

void World::Start()
{
    if (SoundInterpreter* sound = Engine().sound)
        sound->SetMusicVolume(-300);
    QueueTransition(kToMainMenu);
    m_frameLog = HasOption("framestats");
    if (WorldTour::IsRequested())
    {
        std::string file = GetOptionValue("worldtour");
        if (file.empty())
            file = "forest_01.vrk"; // the first level of the game
        m_tour = std::make_unique<WorldTour>(Filepath::Path(Filepath::StripExtension(file), file));
    }
    std::string screen = GetOptionValue("screen");
    if (screen.empty())
        if (const char* env = std::getenv("VRIK_SCREEN"))
            screen = env;
    if (!screen.empty())
        m_viewer = ScreenViewer::Create(screen);
}

void World::RequestMainMenu()
{
    QueueTransition(kToMainMenu);
}

void World::RequestPuzzleMap(const char* hub)
{
    // A copy: the caller's text may be gone by the time the transition runs.
    m_transitionHasHub = hub != nullptr;
    m_transitionHub = hub ? std::string(hub) : std::string();
    QueueTransition(kToPuzzleMap);
}

void World::RequestLevelEditor(const Filepath::Path& level)
{
    m_transitionLevel = level;
    QueueTransition(kToLevelEditor);
}

void World::RequestLevel(const Filepath::Path& level, int directory)
{
    m_transitionLevel = level;
    m_transitionDirectory = directory;
    QueueTransition(kToLevel);
}

void World::RequestReload()
{
    m_switchCreator = true;
}

World::Procedure World::ProcedureOf(int transition)
{
    switch (transition)
    {
    case kToPuzzleMap:
        return kProcPuzzleMap;
    case kToLevelEditor:
        return kProcLevelEditor;
    case kToLevel:
        return kProcLevel;
    default:
        return kProcMainMenu;
    }
}

// A later request replaces a pending one. When the replaced transition had already begun its
// work, its phase starts afresh (so it does its whole work when asked for again) and the
// loading screens it began pass to the new transition, which ends them when it completes.
void World::QueueTransition(int transition)
{
    if (m_pending != kNoTransition)
    {
        ProcedureState& old = m_procedures[ProcedureOf(m_pending)];
        if (old.phase != Phase::Fresh || old.loadingScreens > 0)
        {
            const int held = old.loadingScreens;
            old = ProcedureState();
            m_procedures[ProcedureOf(transition)].loadingScreens += held;
            if (m_danceLoops == -2)
                m_danceLoops = m_dance ? 0 : -1;
        }
    }
    m_pending = transition;
}

// ---- Transition procedure ----

template <class Work> bool World::RunProcedure(Procedure procedure, int target, Work work)
{
    ProcedureState& state = m_procedures[procedure];
    if (state.phase != Phase::Waiting)
    {
        state.phase = Phase::Working;
        m_packFailed = false;
        m_levelRefused = false;
        const bool done = work();
        NoteTransitionOutcome(done);
        if (!done)
            return false;
        state.phase = Phase::Waiting;
        if (m_danceLoops >= 0)
            m_danceLoops = -2;
    }
    if (m_danceLoops < -1)
    {
        // A loading screen with a dance ends at the end of a loop; without a dance (dropped by
        // a resolution switch) there is no loop to wait for.
        if (m_dance)
        {
            TickLoadingAnimation();
            return false;
        }
        m_danceLoops = -1;
    }
    state.phase = Phase::Fresh;
    EndLoadingScreens(state);
    ReleaseOtherStates(target);
    m_state = target;
    OnStateEntered();
    return true;
}

bool World::RunPendingTransition()
{
    switch (m_pending)
    {
    case kToMainMenu:
        return RunProcedure(kProcMainMenu, kMainMenu, [this] { return WorkMainMenu(); });
    case kToPuzzleMap:
        return RunProcedure(kProcPuzzleMap, kPuzzleMap, [this] { return WorkPuzzleMap(); });
    case kToLevelEditor:
        return RunProcedure(kProcLevelEditor, kCreator, [this] { return WorkLevelEditor(); });
    case kToLevel:
        return RunProcedure(kProcLevel, kCreator, [this] { return WorkLevel(); });
    default:
        return true;
    }
}

bool World::ReloadCreator()
{
    return RunProcedure(kProcSwitchCreator, kCreator, [this] { return WorkSwitchCreator(); });
}

void World::BeginCountedLoadingScreen(Procedure procedure)
{
    ++m_procedures[procedure].loadingScreens;
    BeginLoadingScreen();
}

// Pack failures are retried on every frame, but not for ever: a pack that stays missing is a
// broken installation, and the player is told so instead of watching the loading screen.
void World::NoteTransitionOutcome(bool complete)
{
    m_retrying = !complete;
    m_lastAttempt = m_scheduler->Now();
    if (complete || !m_packFailed)
    {
        m_failingSince = -1;
        return;
    }
    const int64_t now = m_scheduler->Now();
    if (m_failingSince < 0 || now < m_failingSince)
    {
        m_failingSince = now;
        return;
    }
    const double seconds = static_cast<double>(now - m_failingSince) /
                           static_cast<double>(m_scheduler->GetTicksPerSecond());
    if (seconds >= kPackRetrySeconds)
        GiveUp();
}

void World::GiveUp()
{
    ReportErrorf(
        "The resource pack %s could not be loaded for %g seconds; the game's data is missing "
        "or damaged. Reinstalling the game should mend it.",
        m_failedPack.c_str(), kPackRetrySeconds);
    m_failed = true;
    m_pending = kNoTransition;
    m_switchCreator = false;
    for (ProcedureState& state : m_procedures)
        state = ProcedureState();
    m_loadingCount = 0;
    m_danceLoops = -1;
    m_dance.reset();
    m_loadingPicture.reset();
}

// The screens and packs of the states other than the target are normally gone by now; what a
// replaced transition built before it was replaced is let go here.
void World::ReleaseOtherStates(int target)
{
    if (target != kMainMenu && (m_mainMenu || m_services->IsArchiveLoaded(kTitlePack)))
    {
        m_mainMenu.reset();
        UnloadPackPair(kTitlePack);
    }
    if (target != kPuzzleMap && (m_puzzleMap || m_services->IsArchiveLoaded(kFrontEndPack)))
    {
        m_puzzleMap.reset();
        UnloadPackPair(kFrontEndPack);
    }
    if (target != kCreator && (m_creator || m_services->IsArchiveLoaded(kGamePack)))
    {
        if (m_creator)
            m_creator->Files().ResetLevel();
        m_creator.reset();
        UnloadPackPair(kGamePack);
    }
}

void World::OnStateEntered()
{
    // The Creator of a refused level only shows why: no level was entered.
    if (m_state == kCreator && m_levelRefused)
        Printf("World: the level was refused; the creator shows why\n");
    else
        Printf("World: entered %s\n", StateName(m_state));
}

// ---- Work steps ----

bool World::WorkMainMenu()
{
    if (!EnterScreenPacks(kMainMenu))
        return false;
    // The first level's loading screen then shows at once: its picture is read while the
    // start-up screen is up.
    if (m_state == kInitial)
        LoadLoadingPicture();
    (void)m_progress.SaveProfile(); // a failure is told by the profile guard
    // The new menu is made before the old one goes, so a new menu is never the old one's
    // memory over again.
    std::unique_ptr<MainMenu> menu = std::make_unique<MainMenu>();
    m_mainMenu = std::move(menu);
    m_mainMenu->GetScreen().ReloadResources();
    m_mainMenu->OnEnter();
    SendView("World", "StartMainMenu");
    return true;
}

bool World::WorkPuzzleMap()
{
    if (!EnterScreenPacks(kPuzzleMap))
        return false;
    m_puzzleMap.reset();
    m_puzzleMap = std::make_unique<PuzzleMap>();
    m_puzzleMap->GetScreen().ReloadResources();
    ChooseHub();
    return true;
}

void World::ChooseHub()
{
    const std::string current = m_progress.GetCurrentHub();
    if (m_transitionHasHub)
    {
        if (m_transitionHub == current)
            m_puzzleMap->OpenHub(m_transitionHub.c_str());
        else
            m_puzzleMap->ShowPuzzleMapDialogAt(m_transitionHub.c_str(), false);
    }
    else if (!current.empty() && GameUtil::GetHubType(current) == 0)
    {
        m_puzzleMap->ShowPuzzleMapDialog();
    }
    else
    {
        const std::string last = m_progress.GetLastPlayedHub();
        m_progress.SetCurrentHub(last.c_str());
        m_puzzleMap->ShowPuzzleMapDialogAt(last.c_str(), true);
    }
}

bool World::WorkLevelEditor()
{
    BeginCountedLoadingScreen(kProcLevelEditor);
    if (!EnterGamePacks(true))
        return false;
    m_creator.reset();
    OpenEditor(m_transitionLevel);
    PreloadResources(*m_creator);
    m_creator->GetScreen().ReloadResources();
    SendView("World", "StartLevelEditor");
    return true;
}

bool World::WorkLevel()
{
    BeginCountedLoadingScreen(kProcLevel);
    LogFrameStep("level work begun");
    if (m_state == kCreator && !ClearCreatorLevel())
        return false;
    if (!CreateBuilder(m_transitionDirectory != GameUtil::LD_Game))
        return false;
    LogFrameStep("Builder ready");
    if (!m_transitionLevel.GetPath().empty())
    {
        // A refused level is not played: it is neither the last played level nor a start. A level
        // that opened becomes the last played one, saved at once: the profile the Builder saved
        // as it opened did not hold it yet.
        if (OpenInBuilder(m_transitionLevel, m_transitionDirectory) &&
            GameUtil::GetHubType(m_progress.GetCurrentHub()) == 0)
        {
            SendView("InGame", "StartLevel/" + m_transitionLevel.GetPath());
            m_progress.OnStoryLevelStarted(m_transitionLevel);
            (void)m_progress.SaveProfile(); // a failure is told by the profile guard
        }
    }
    LogFrameStep("level read");
    PreloadResources(*m_creator);
    m_creator->GetScreen().ReloadResources();
    // The first frame's pictures are read while the loading screen is up.
    if (Simulator* simulator = GetSimulator())
        simulator->PreloadPictures();
    LogFrameStep("level work done");
    return true;
}

bool World::OpenInBuilder(const Filepath::Path& level, int directory)
{
    if (m_creator->Files().LoadLevel(level, directory))
        return true;
    RefuseLevel(level);
    return false;
}

void World::OpenEditor(const Filepath::Path& level)
{
    m_creator = m_services->MakeLevelEditor(MakeCreatorContext());
    LevelEditor& editor = *m_creator->ModeAs<LevelEditor>();
    const bool named = !level.IsEmpty();
    if (named && m_creator->Files().LoadLevel(level, GameUtil::LD_User))
        return;
    editor.NewLevel();
    // A level just made on the level map has no file (or an empty one) yet: it is created
    // under its name (a save that fails is told by the editor, and the level stays open,
    // unsaved). A file with content that did not load is kept as it is.
    if (named && !LevelFileHasContent(level, GameUtil::LD_User))
        (void)editor.SaveToFolder(level, GameUtil::LD_User);
    else if (named)
    {
        Warning("The level %s could not be read; the file is kept as it is and the editor "
                "starts a new level",
                level.GetPath().c_str());
        m_creator->GetScreen().ShowMessage(RefusalText(m_creator->Files().GetRefusal()));
    }
}

std::string World::RefusalText(const std::string& reason, bool whilePlayed) const
{
    const StringPool* pool = Engine().strings;
    const char* lead = whilePlayed ? kTextLevelStopped : kTextLevelRefused;
    std::string text = pool ? pool->Resolve(lead) : lead;
    // The reason is shown as it came (a short one: "line 80: unexpected symbol near 'x'"),
    // without a path of this machine, on one line and not too long for the box.
    std::string shown = Util::WithoutPaths(reason.empty() ? "it could not be read" : reason);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < ' ')
            c = ' ';
    if (shown.size() > kMaxRefusalLength)
        shown = shown.substr(0, kMaxRefusalLength - 3) + "...";
    return text + " " + shown + (shown.back() == '.' ? "" : ".");
}

// A level that was refused is not played as an empty level: the player is told why, and the
// OK of the message goes back to the level map.
void World::RefuseLevel(const Filepath::Path& level, bool whilePlayed)
{
    m_levelRefused = true;
    Warning("Level %s refused: %s", level.GetPath().c_str(),
            m_creator->Files().GetRefusal().c_str());
    GUIScreen& gui = m_creator->GetScreen().GetGUI();
    m_creator->GetScreen().ShowMessage(RefusalText(m_creator->Files().GetRefusal(), whilePlayed));
    if (MessageBoxDialog* box = gui.GetMessageBox())
        box->AddCloseHandler(
            [this](int)
            {
                const std::string hub = m_progress.GetCurrentHub();
                RequestPuzzleMap(hub.empty() ? nullptr : hub.c_str());
            },
            0, true);
}

void World::RefuseCurrentLevel(const Filepath::Path& level)
{
    if (m_creator)
        RefuseLevel(level.IsEmpty() ? m_creator->Files().GetLevelFile() : level, true);
}

bool World::WorkSwitchCreator()
{
    if (m_reloadLevel.IsEmpty())
    {
        m_reloadLevel = m_creator->Files().GetLevelFile();
        m_reloadKind = m_creator->GetKind();
    }
    BeginCountedLoadingScreen(kProcSwitchCreator);
    if (m_creator && !m_creator->Files().GetLevelFile().IsEmpty())
    {
        m_creator->Files().ResetLevel();
        m_creator->GetScreen().CloseAllModals();
        if (!m_creator->Files().GetLevelFile().IsEmpty())
            return false;
    }
    if (!ReloadGamePacks())
        return false;
    m_creator.reset();
    m_services->ReloadDefaultImage();
    // A level in play goes back to the editor; one being edited goes into a test run. The
    // file is read again, and may have changed meanwhile (another copy of the game, the
    // player's own hands): it is opened as on the way in.
    if (m_reloadKind == CreatorKind::kBuilder)
        OpenEditor(m_reloadLevel);
    else
    {
        m_creator = m_services->MakeBuilder(true, MakeCreatorContext());
        OpenInBuilder(m_reloadLevel, GameUtil::LD_User);
    }
    PreloadResources(*m_creator);
    m_creator->GetScreen().ReloadResources();
    m_reloadLevel.Clear();
    return true;
}

bool World::ClearCreatorLevel()
{
    if (!m_creator || m_creator->Files().GetLevelFile().IsEmpty())
        return true;
    m_creator->Files().ResetLevel();
    m_creator->GetScreen().CloseAllModals();
    return m_creator->Files().GetLevelFile().IsEmpty();
}

bool World::LevelFileHasContent(const Filepath::Path& level, int directory) const
{
    Filepath::Path folder;
    GameUtil::GetLevelDirectory(&folder, directory);
    Filepath::Path file = folder;
    file += level.GetPath().c_str();
    uint64_t size = 0;
    return Util::FileSizeOf(file, &size) && size > 0;
}

bool World::CreateBuilder(bool custom)
{
    if (!EnterGamePacks(false))
        return false;
    const Builder* builder = m_creator ? m_creator->ModeAs<Builder>() : nullptr;
    if (!builder || builder->IsCustom() != custom)
    {
        // The old Creator goes first: it shares the Simulator's level with the new one.
        m_creator.reset();
        m_creator = m_services->MakeBuilder(custom, MakeCreatorContext());
    }
    return true;
}

CreatorContext World::MakeCreatorContext()
{
    // The game's module "Simulator" has made the level by now; a World without that module
    // (a test's) makes it for its first Creator.
    CreateRunningLevel();
    return CreatorContext{
        .level = *m_level, .game = m_flow.get(), .progress = &m_progress.GetCreatorProgress()};
}

void World::ResetCreator()
{
    m_creator.reset();
}

bool World::CreateRunningLevel()
{
    // The level borrows the services the module tables made.
    if (m_level)
        return true;
    const WorldEngine engine = Engine();
    if (const InputManager* input = engine.input)
        m_keys = std::make_unique<InputKeys>(*input);
    m_level = std::make_unique<RunningLevel>(LevelServices{.blueprints = engine.objects,
                                                           .messages = engine.messages,
                                                           .effects = engine.effects,
                                                           .sound = engine.sound,
                                                           .keys = m_keys.get(),
                                                           .owner = m_gameState.get(),
                                                           .script = m_scriptHost.get(),
                                                           .camera = engine.graphics});
    return true;
}

void World::DestroyRunningLevel()
{
    if (!m_level)
        return;
    m_creator.reset();
    m_level.reset();
    m_keys.reset();
}

Simulator* World::GetSimulator() const
{
    return m_level ? &m_level->GetSimulator() : nullptr;
}

Object* World::CreateObject(const char* blueprint, const Vector2F& position)
{
    return CreateObjectInLevel(GetSimulator(), blueprint, position);
}

std::string World::TakePlayerNotice()
{
    std::string detail;
    const std::string notice = m_progress.GetProfileGuard().TakeNotice(&detail);
    const StringPool* pool = Engine().strings;
    if (notice.empty())
    {
        // A store file refused at start-up waits behind the profile's notice.
        PullStoreNotice();
        if (m_storeNotice.empty())
            return notice;
        std::string store;
        store.swap(m_storeNotice);
        return std::string(pool ? pool->Resolve(kNoticeStoreFileRefused) : "") + " " + store;
    }
    if (detail.empty())
        return notice;
    return std::string(pool ? pool->Resolve(notice.c_str()) : notice.c_str()) + " " + detail;
}

void World::PullStoreNotice()
{
    if (IStoreClient* store = GetStoreClient())
        if (std::string notice = store->TakeNotice(); !notice.empty())
            m_storeNotice = notice;
}

void World::ShowPlayerNotice()
{
    if (m_viewer || m_loadingCount > 0)
        return;
    PullStoreNotice();
    if (!m_progress.GetProfileGuard().HasNotice() && m_storeNotice.empty())
        return;
    GUIScreen* screen = nullptr;
    if (m_state == kCreator && m_creator && !m_creator->GetScreen().HasOpenModal())
        screen = &m_creator->GetScreen().GetGUI();
    else if (m_state == kPuzzleMap && m_puzzleMap)
        screen = &m_puzzleMap->GetScreen();
    else if (m_state == kMainMenu && m_mainMenu)
        screen = &m_mainMenu->GetScreen();
    if (!screen)
        return;
    const std::string notice = TakePlayerNotice();
    const StringPool* pool = Engine().strings;
    screen->ShowMessage(pool ? pool->Resolve(notice.c_str()) : notice.c_str());
}

// ---- Packs ----

std::string World::Variant(const char* base) const
{
    std::string path(base);
    const std::string extension = ".zelp";
    if (path.size() >= extension.size() &&
        path.compare(path.size() - extension.size(), extension.size(), extension) == 0)
        path.erase(path.size() - extension.size());
    return path + (m_highResolution ? ".hi" : ".lo") + extension;
}

bool World::LoadPack(const char* path)
{
    if (m_services->IsArchiveLoaded(path))
        return true;
    if (!m_services->LoadArchive(path, &World::OnLoadProgress))
    {
        Warning("Failed to load ZELP: %s", path);
        m_packFailed = true;
        m_failedPack = path;
        return false;
    }
    m_services->LoadArchiveAtlases(path, &World::OnLoadProgress);
    return true;
}

void World::UnloadPack(const std::string& path)
{
    if (!m_services->IsArchiveLoaded(path))
        return;
    m_services->UnloadArchiveAtlases(path, &World::OnLoadProgress);
    m_services->UnloadArchive(path, &World::OnLoadProgress);
    // Effect files are kept as loaded copies; those read from this pack must be read again
    // from whatever replaces it.
    if (FXManager* effects = Engine().effects)
        effects->ClearEffectCache();
}

void World::UnloadPackPair(const char* base)
{
    UnloadPack(base);
    UnloadPack(Variant(base));
}

bool World::UnloadScreenPacks(bool screenWasOpen, const char* base, bool reloadOnlyIfChanged)
{
    if (screenWasOpen)
    {
        StopAllEffects();
        m_services->ReleaseTextures();
    }
    UnloadPackPair(base);
    bool changed = false;
    const bool applied = ApplyResolution(&changed);
    if (applied && (changed || !reloadOnlyIfChanged))
        m_services->ReloadDefaultImage();
    return applied;
}

bool World::UnloadTitlePacks()
{
    const bool open = m_mainMenu != nullptr;
    m_mainMenu.reset();
    return UnloadScreenPacks(open, kTitlePack, true);
}

bool World::UnloadFrontEndPacks()
{
    const bool open = m_puzzleMap != nullptr;
    m_puzzleMap.reset();
    return UnloadScreenPacks(open, kFrontEndPack, false);
}

bool World::UnloadGamePacks()
{
    const bool open = m_creator != nullptr;
    m_creator.reset();
    return UnloadScreenPacks(open, kGamePack, false);
}

bool World::LoadGamePacks()
{
    bool loaded = SwitchCommonPack();
    loaded = LoadPack(kGamePack) && loaded;
    loaded = LoadPack(Variant(kGamePack).c_str()) && loaded;
    LogFrameStep("game packs loaded");
    return loaded;
}

bool World::EnterScreenPacks(int target)
{
    switch (m_state)
    {
    case kMainMenu:
        if (target != kMainMenu)
            UnloadTitlePacks();
        break;
    case kPuzzleMap:
        if (target != kPuzzleMap)
            UnloadFrontEndPacks();
        break;
    case kCreator:
        if (!ClearCreatorLevel() || !UnloadGamePacks())
            return false;
        break;
    case kInitial:
        BeginCountedLoadingScreen(target == kMainMenu ? kProcMainMenu : kProcPuzzleMap);
        break;
    default:
        break;
    }
    const char* pack = target == kMainMenu ? kTitlePack : kFrontEndPack;
    bool loaded = SwitchCommonPack();
    loaded = LoadPack(pack) && loaded;
    loaded = LoadPack(Variant(pack).c_str()) && loaded;
    return loaded;
}

bool World::EnterGamePacks(bool clearCreatorLevel)
{
    switch (m_state)
    {
    case kMainMenu:
        return UnloadTitlePacks() && LoadGamePacks();
    case kPuzzleMap:
        return UnloadFrontEndPacks() && LoadGamePacks();
    case kCreator:
        return (!clearCreatorLevel || ClearCreatorLevel()) && ReloadGamePacks();
    default:
        return LoadGamePacks();
    }
}

bool World::ReloadGamePacks()
{
    if (m_highResolution != m_services->IsEngineHighResolution() && !UnloadGamePacks())
        return false;
    return LoadGamePacks();
}

bool World::ApplyResolution(bool* changed)
{
    *changed = false;
    const bool engine = m_services->IsEngineHighResolution();
    if (engine == m_highResolution)
        return true;
    Printf("Switching to %s resolution graphics.\n", m_highResolution ? "standard" : "high");
    // The loading media are read again from the new art set by SwitchCommonPack.
    if (m_loadingPicture)
    {
        if (m_loadingCount > 0)
            m_rememberedPicture = m_loadingPicture->GetPath();
        m_loadingPicture->Clear();
        m_loadingPicture.reset();
    }
    if (m_dance)
    {
        if (m_loadingCount > 0)
        {
            m_rememberedDance = m_dance->GetPath();
            m_rememberedDanceFrame = m_dance->GetCurrentFrame();
        }
        m_dance->Clear();
        m_dance.reset();
    }
    UnloadPack(Variant(kCommonPack));
    m_services->RecreateTextPrinter();
    m_highResolution = engine;
    Anim::Animation::SetHighResolution(m_highResolution);
    m_fontsStale = true;
    *changed = true;
    return true;
}

bool World::SwitchCommonPack()
{
    if (!LoadPack(Variant(kCommonPack).c_str()))
        return false;
    m_services->ReloadDefaultImage();
    if (m_fontsStale)
    {
        m_services->LoadFonts(m_highResolution);
        m_fontsStale = false;
    }
    // Loading media dropped by a resolution switch come back only while their screen is up.
    if (m_loadingCount <= 0)
    {
        m_rememberedPicture.clear();
        m_rememberedDance.clear();
    }
    if (!m_rememberedPicture.empty())
    {
        m_loadingPicture =
            std::make_unique<Anim::Animation>(m_rememberedPicture, Anim::Animation::kForward, true);
        m_rememberedPicture.clear();
    }
    if (!m_rememberedDance.empty())
    {
        m_dance =
            std::make_unique<Anim::Animation>(m_rememberedDance, Anim::Animation::kForward, true);
        if (m_rememberedDanceFrame < m_dance->FrameCount())
            m_dance->SetCurrentFrame(m_rememberedDanceFrame);
        m_rememberedDance.clear();
    }
    return true;
}

// ---- Game speed ----

void World::SetGameSpeed(int speed)
{
    if (speed == m_gameSpeed)
        return;
    m_gameSpeed = speed;
    if (speed >= 0 && speed <= 3)
    {
        // Normal pitch at the normal speed, an octave up when fast, down when slow.
        static const int kPitchModes[4] = {2, 0, 1, 2};
        if (SoundInterpreter* sound = Engine().sound)
            sound->SetPitchMode(kPitchModes[speed]);
    }
    Printf("Game speed is now %lu\n", static_cast<unsigned long>(speed));
}

float World::GetSimulationPeriod() const
{
    const Simulator* simulator = GetSimulator();
    return SimulationPeriod(simulator && simulator->IsSimulating(), m_gameSpeed);
}

float World::SimulationPeriod(bool simulating, int speed)
{
    if (!simulating)
        return 1.0f / 60.0f;
    switch (speed)
    {
    case 0:
        return 1.0f / 15.0f;
    case 2:
        return 1.0f / 60.0f;
    case 3:
        return 1.0f / 3.0f;
    default:
        return 1.0f / 37.5f;
    }
}
