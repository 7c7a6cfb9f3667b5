// The World's frame: the update that runs transitions and fires the scheduler's timers, the
// timer callbacks, drawing, and the loading screen with its dance and tips.
#include "animation/Animation.h"
#include "creator/Creator.h"
#include "creator/ui/CreatorScreen.h"
#include "fxengine/FXConstants.h"
#include "fxengine/FXManager.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextPrinter.h"
#include "gui/InputManager.h"
#include "math/Colour.h"
#include "math/Vector2.h"
#include "screens/MainMenu.h"
#include "screens/PuzzleMap.h"
#include "screens/ScreenViewer.h"
#include "simulator/LevelRenderer.h"
#include "simulator/Simulator.h"
#include "util/DiagnosticMessage.h"
#include "util/Log.h"
#include "util/Random.h"
#include "util/RepoBrowser.h"
#include "util/StringPool.h"
#include "util/Timer.h"
#include "world/World.h"
#include "world/WorldServices.h"
#include "world/WorldTour.h"

#include <algorithm>

namespace
{
// Seconds of simulated time per step: what the effects advance by per simulation step.
constexpr float kStepSeconds = 1.0f / 30.0f;

const char* const kLoadingPicture = "DATA:Animations/gui/loading/loading1.anim";
const char* const kDances[] = {
    "DATA:Animations/loading_dances/vrik_dance.anim",
    "DATA:Animations/loading_dances/whale_dance.anim",
    "DATA:Animations/loading_dances/pig_dance.anim",
    "DATA:Animations/loading_dances/plumpo_dance.anim",
    "DATA:Animations/loading_dances/fan_dance.anim",
    "DATA:Animations/loading_dances/brain_dance.anim",
    "DATA:Animations/loading_dances/black_hole_dance.anim",
    "DATA:Animations/loading_dances/furball_dance.anim",
    "DATA:Animations/loading_dances/troll_dance.anim",
};
constexpr int kDanceCount = 9;
// Tips are the texts "$06001" to "$06010".
constexpr int kTipCount = 10;
constexpr int kFirstTip = 6001;
const char* const kStartupPicture = "DATA:Images/loading_main_menu.png";
// Texts for the player (data/localize.dat).
const char* const kTextGameName = "$1";
const char* const kTextDataBroken = "$01402";
const char* const kTextLoading = "$01403";

const Colour kLoadingColour(251, 166, 24, 255);
const Colour kWhite(255, 255, 255, 255);

const char* Localize(const StringPool* pool, const char* text)
{
    return pool ? pool->Resolve(text) : text;
}

// A font missing from the font list falls back to "default" rather than to the empty font.
void PrintCentred(const char* font, const char* text, const Colour& colour, float x, float y)
{
    TextPrinter* printer = TextPrinter::GetInstance();
    if (!printer)
        return;
    CachedFontPtr chosen = printer->GetFont(font);
    if (chosen == printer->GetFont(""))
        chosen = printer->GetFont("default");
    chosen->PrintString(text, colour, Vector2(x, y), true, true, Vector2(1.0f, 0.0f),
                        Vector2(1.0f, 1.0f));
}

bool HasFrames(const Anim::Animation* animation)
{
    return animation && animation->FrameCount() > 0;
}

} // namespace

// ---- Update ----

void World::Update()
{
    if (m_quit)
        return;
    if (m_failed)
    {
        // Only the message stays on screen; the player closes the window.
        if (m_scheduler->ConsumeSteps(FrameScheduler::kUITimer) > 0)
            Present();
        return;
    }
    if (m_switchCreator)
    {
        if (!m_creator)
        {
            Warning("World: a Creator switch was asked for without a Creator; ignored");
            m_switchCreator = false;
        }
        else if (!ReloadCreator())
        {
            m_scheduler->Fire(FrameScheduler::kStatsTimer);
            return;
        }
        else
        {
            m_switchCreator = false;
            m_scheduler->Reset(FrameScheduler::kUITimer);
            m_scheduler->Reset(FrameScheduler::kSimulationTimer);
            m_scheduler->Reset(FrameScheduler::kScreenTimer);
        }
    }
    if (m_pending != kNoTransition)
    {
        if (!RunPendingTransition())
        {
            if (!m_failed)
                m_scheduler->Fire(FrameScheduler::kStatsTimer);
            return;
        }
        m_pending = kNoTransition;
        m_scheduler->Reset(FrameScheduler::kUITimer);
        m_scheduler->Reset(FrameScheduler::kSimulationTimer);
        m_scheduler->Reset(FrameScheduler::kScreenTimer);
        // Input made while the old screen was being left was meant for it.
        if (InputManager* input = Engine().input)
            input->DiscardQueuedEvents();
    }
    m_scheduler->SetPeriod(FrameScheduler::kSimulationTimer, GetSimulationPeriod());
    ShowPlayerNotice();

    InputManager* input = Engine().input;
    if (input && (m_state == kMainMenu || m_state == kPuzzleMap))
    {
        InputEvent event;
        event.Clear();
        while (input->PollEvent(event))
        {
            if (m_viewer)
                m_viewer->HandleInput(event);
            else if (m_state == kMainMenu && m_mainMenu)
                m_mainMenu->HandleInput(event);
            else if (m_state == kPuzzleMap && m_puzzleMap)
                m_puzzleMap->HandleInput(event);
        }
    }
    else if (input && m_state != kCreator)
    {
        // Nothing on show reads input (the Creator reads its own): it is dropped, so the queue
        // never grows while a state is being entered.
        input->DiscardQueuedEvents();
    }
    const bool presented = m_scheduler->Fire(FrameScheduler::kUITimer);
    m_scheduler->Fire(FrameScheduler::kSimulationTimer);
    m_scheduler->Fire(FrameScheduler::kScreenTimer);
    m_scheduler->Fire(FrameScheduler::kStatsTimer);
    if (input)
        input->CommitCursor();
    if (presented)
        m_scheduler->RecordPresentedFrame();
    if (m_tour)
        m_tour->Step(*this);
}

double World::GetRestSeconds() const
{
    using FS = FrameScheduler;
    if (m_quit)
        return 0.0;
    if (m_failed)
        return m_scheduler->SecondsUntilFirstDue({FS::kUITimer});
    if (m_switchCreator || m_pending != kNoTransition)
    {
        // The work is done and the loading screen waits for its dance to end a loop.
        if (m_danceLoops < -1 && m_dance)
            return m_scheduler->SecondsUntilFirstDue({FS::kLoadingAnimTimer, FS::kStatsTimer});
        // Work that could not be done is tried again a frame later, not in a spin.
        if (m_retrying)
        {
            const double since = static_cast<double>(m_scheduler->Now() - m_lastAttempt) /
                                 static_cast<double>(m_scheduler->GetTicksPerSecond());
            const double period = m_scheduler->GetPeriod(FS::kUITimer);
            return std::clamp(period - since, 0.0, period);
        }
        return 0.0;
    }
    // Outside the Creator the simulation tick only notes that nothing runs: it is left for the
    // next frame's update rather than waking the loop between frames on its own 60 Hz grid.
    if (m_state != kCreator)
        return m_scheduler->SecondsUntilFirstDue({FS::kUITimer, FS::kScreenTimer, FS::kStatsTimer});
    return m_scheduler->SecondsUntilFirstDue(
        {FS::kUITimer, FS::kSimulationTimer, FS::kScreenTimer, FS::kStatsTimer});
}

void World::OnScreenTimer()
{
    const float dt = m_scheduler->GetPeriod(FrameScheduler::kScreenTimer);
    if (m_viewer)
        m_viewer->Update(dt);
    else if (m_state == kMainMenu && m_mainMenu)
        m_mainMenu->Update(dt);
    else if (m_state == kPuzzleMap && m_puzzleMap)
        m_puzzleMap->Update(dt);
}

void World::OnUITimer()
{
    const float dt = m_scheduler->GetPeriod(FrameScheduler::kUITimer);
    if (m_state == kCreator && m_creator)
        m_creator->UpdateGUI(dt);
    if (FXManager* effects = Engine().effects)
        effects->UpdateWhilePaused(dt);
    if (Simulator* simulator = GetSimulator())
        simulator->UpdatePlatformsLayer();
    Present();
    // The frame's marker for a diagnostic tool: made on the stack, given to the tool when one
    // is attached, and gone with the call.
    FrameMarkerMessage marker;
    marker.frame = static_cast<uint32_t>(++m_uiFrames);
    SendDiagnosticMessage(marker);
}

void World::OnSimulationTimer()
{
    const Simulator* simulator = GetSimulator();
    const bool idle = !simulator || !simulator->IsSimulating() || simulator->IsPaused();
    if (m_frameLog && idle == m_runLogged)
    {
        m_runLogged = !idle;
        LogFrameStep(idle ? "run ended" : "run started");
    }
    if (m_state == kCreator && m_creator)
        m_creator->Update();
    if (!idle)
    {
        if (FXManager* effects = Engine().effects)
            effects->Update(kStepSeconds);
        m_renderFraction = 0.0f;
    }
    else
    {
        m_renderFraction = 1.0f;
    }
}

void World::OnStatsTimer()
{
    m_scheduler->frameStatistics[0] = -1.0f;
    m_scheduler->frameStatistics[1] = -1.0f;
    if (!m_frameLog)
        return;
    Printf("Frame statistics: %llu frames presented at %.6f\n",
           static_cast<unsigned long long>(m_framesPresented), GetTimeSeconds());
    if (const IGraphicsEngine* graphics = Engine().graphics)
    {
        const IGraphicsEngine::FrameCounts counts = graphics->GetFrameCounts();
        Printf("Frame statistics: %llu frames drawn whole, %llu in part (%llu pixels), %llu not "
               "drawn\n",
               static_cast<unsigned long long>(counts.whole),
               static_cast<unsigned long long>(counts.partial),
               static_cast<unsigned long long>(counts.partialPixels),
               static_cast<unsigned long long>(counts.skipped));
    }
}

void World::Present()
{
    // Drawing can load textures, whose progress calls come back here: one frame at a time.
    if (m_presenting)
        return;
    struct Guard
    {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{m_presenting};
    m_presenting = true;
    m_services->PresentFrame();
    if (!m_frameLog)
        return;
    ++m_framesPresented;
    // The loading screen counts as a screen of its own (-1).
    const int screen = m_loadingCount > 0 ? -1 : m_state;
    if (screen != m_lastDrawnScreen)
        Printf("Frame statistics: screen %d first drawn at %.6f\n", screen, GetTimeSeconds());
    m_lastDrawnScreen = screen;
}

void World::LogFrameStep(const char* what) const
{
    if (m_frameLog)
        Printf("Frame statistics: %s at %.6f\n", what, GetTimeSeconds());
}

// ---- Render ----

void World::Render()
{
    if (m_failed)
    {
        RenderMessage(Localize(Engine().strings, kTextDataBroken));
        return;
    }
    if (m_loadingCount > 0)
    {
        RenderLoadingScreen();
        return;
    }
    if (m_viewer)
    {
        if (IGraphicsEngine* graphics = Engine().graphics)
            graphics->DrawRect(Vector2(0.0f, 0.0f), Vector2(1024.0f, 768.0f),
                               Colour(86, 140, 186, 255));
        m_viewer->Render();
        return;
    }
    FXManager* effects = Engine().effects;
    switch (m_state)
    {
    case kCreator:
    {
        if (!m_creator)
            return;
        const float f = static_cast<float>(
            std::min(1.0, m_scheduler->GetFraction(FrameScheduler::kSimulationTimer)));
        m_renderFraction = std::max(m_renderFraction, f);
        CreatorScreen& screen = m_creator->GetScreen();
        screen.RefreshDragHighlights();
        if (Simulator* simulator = GetSimulator())
            LevelRenderer(*simulator).Render(m_renderFraction);
        screen.RenderLevelPass(1, m_renderFraction);
        if (effects)
            effects->Render(FXL_GUIBackground, 1.0f);
        screen.RenderGUI();
        screen.RenderLevelPass(2, m_renderFraction);
        if (effects)
            effects->Render(FXL_GUIForeground, 1.0f);
        screen.RenderFade();
        break;
    }
    case kMainMenu:
        if (m_mainMenu)
        {
            m_mainMenu->Render();
            m_mainMenu->GetScreen().RenderFade();
        }
        break;
    case kPuzzleMap:
        if (m_puzzleMap)
        {
            m_puzzleMap->Render();
            m_puzzleMap->GetScreen().RenderFade();
        }
        break;
    default:
        break;
    }
}

void World::RenderMessage(const char* text)
{
    IGraphicsEngine* graphics = Engine().graphics;
    if (!graphics)
        return;
    graphics->Clear(kLoadingColour);
    PrintCentred("title", Localize(Engine().strings, kTextGameName), Colour(60, 30, 10, 255),
                 512.0f, 330.0f);
    PrintCentred("default", text, Colour(60, 30, 10, 255), 512.0f, 400.0f);
}

void World::RenderLoadingScreen()
{
    IGraphicsEngine* graphics = Engine().graphics;
    if (!graphics)
        return;
    if (!HasFrames(m_loadingPicture.get()) || !HasFrames(m_dance.get()))
    {
        // The start-up screen, before the loading media are at hand.
        graphics->Clear(kLoadingColour);
        SpriteManager* sprites = Engine().sprites;
        RepoBrowser* repo = Engine().repository;
        if (sprites && repo && repo->Exists(Filepath::Path(kStartupPicture)))
        {
            if (SpritePtr sprite = sprites->GetSprite(kStartupPicture))
                sprite->Draw(Vector2(512.0f, 384.0f));
            return;
        }
        RenderMessage(Localize(Engine().strings, kTextLoading));
        return;
    }
    // While the packs of another art set are being swapped in, nothing is drawn.
    if (graphics->IsHighResolution() != m_highResolution)
        return;
    if (SpritePtr picture = m_loadingPicture->GetCurrentSprite())
        picture->Draw(Vector2(512.0f, 384.0f));
    if (SpritePtr dance = m_dance->GetCurrentSprite())
        graphics->DrawSprite(Vector2(512.0f, 330.24f), *dance, 0.0f, Vector2(1.0f, 1.0f), 1.0f,
                             m_danceMirrored, kWhite);
    graphics->DrawRect(Vector2(0.0f, 518.4f), Vector2(1024.0f, 595.2f), Colour(0, 0, 0, 80));
    if (m_tipIndex >= 0)
    {
        const std::string tip = "$0" + std::to_string(kFirstTip + m_tipIndex);
        PrintCentred("label", Localize(Engine().strings, tip.c_str()), kWhite, 512.0f, 537.6f);
    }
}

// ---- Loading screen ----

void World::BeginLoadingScreen()
{
    ++m_loadingCount;
    if (m_loadingCount > 1)
    {
        UpdateLoadingScreen();
        return;
    }
    Printf("World: loading screen up\n");
    if (m_state != kInitial)
    {
        LoadLoadingPicture();
        PickLoadingDance();
        PickLoadingTip();
        m_danceLoops = 0;
    }
    m_scheduler->Reset(FrameScheduler::kLoadingAnimTimer);
    StopAllEffects();
    Present();
}

void World::EndLoadingScreens(ProcedureState& state)
{
    for (; state.loadingScreens > 0; --state.loadingScreens)
    {
        if (m_loadingCount <= 0)
            continue;
        if (--m_loadingCount > 0)
            continue;
        if (m_dance)
            m_dance->Clear();
        m_dance.reset();
        m_danceLoops = -1;
        m_rememberedPicture.clear();
        m_rememberedDance.clear();
        Printf("World: loading screen down\n");
    }
}

void World::UpdateLoadingScreen()
{
    if (m_loadingCount > 0 && !m_presenting)
        TickLoadingAnimation();
}

void World::OnLoadProgress()
{
    if (World* world = GetInstance())
        world->UpdateLoadingScreen();
}

void World::TickLoadingAnimation()
{
    // The next tick comes a whole period after this one has been drawn.
    if (m_scheduler->ConsumeSteps(FrameScheduler::kLoadingAnimTimer) == 0)
        return;
    OnLoadingAnimTimer();
    m_scheduler->Reset(FrameScheduler::kLoadingAnimTimer);
}

void World::OnLoadingAnimTimer()
{
    if (!m_dance)
        return;
    m_dance->StepFrame();
    if (m_dance->GetCurrentFrame() == 0)
    {
        // A loop has ended; after the last one (-2 becomes -1) the frame is not drawn.
        if (++m_danceLoops == -1)
            return;
        m_danceMirrored = !m_danceMirrored;
        PickLoadingTip();
    }
    Present();
}

// The pick skips the previous value by shifting the picks above it down, so each of the other
// values is equally likely.
int World::PickDifferent(int count, int previous)
{
    if (count <= 0)
        return 0;
    RandomModeScope scope(false);
    const bool skip = previous >= 0 && previous < count && count > 1;
    const int range = skip ? count - 1 : count;
    int pick = Random::GetIntRange(VRIK_RANDOM_TAG("GET RANDOM INT RANGE"), 0, range - 1);
    if (skip && pick >= previous)
        ++pick;
    return pick;
}

void World::PickLoadingDance()
{
    m_lastDance = PickDifferent(kDanceCount, m_lastDance);
    m_dance.reset();
    m_dance =
        std::make_unique<Anim::Animation>(kDances[m_lastDance], Anim::Animation::kForward, true);
}

void World::LoadLoadingPicture()
{
    // Only a missing or empty picture is read again.
    if (HasFrames(m_loadingPicture.get()))
        return;
    m_loadingPicture.reset();
    m_loadingPicture =
        std::make_unique<Anim::Animation>(kLoadingPicture, Anim::Animation::kForward, true);
}

void World::PickLoadingTip()
{
    m_tipIndex = PickDifferent(kTipCount, m_tipIndex);
}
