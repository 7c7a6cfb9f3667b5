// Application start-up, frame loop and shutdown.
#include "shell/VrikGame.h"

#include "creator/Creator.h"
#include "graphicsengine/GraphicsEngine.h"
#include "gui/InputManager.h"
#include "platform/PersistentStorage.h"
#include "platform/QuitRequest.h"
#include "platform/QuitSignal.h"
#include "platform/WindowSizing.h"
#include "progress/StoreWrappers.h"
#include "shell/DisplayCheck.h"
#include "shell/ModuleRegistry.h"
#include "shell/SaveRootCheck.h"
#include "simulator/Simulator.h"
#include "sound/SoundInterpreter.h"
#include "util/ExitStatus.h"
#include "util/Log.h"
#include "util/Revision.h"
#include "web/HttpClient.h"
#include "web/Metrics.h"
#include "world/World.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
uint32_t g_quitRequestEvent = static_cast<uint32_t>(-1);

// SDL's internal event that carries no meaning for the game.
constexpr uint32_t kIgnoredEventType = 0x8001;

// A minimised window draws nothing and runs nothing: it only waits for its restore.
constexpr int kMinimizedRestMs = 100;
// A window without the focus and without a running level presents about 30 frames a second.
constexpr double kUnfocusedRestSeconds = 1.0 / 30.0;
} // namespace

uint32_t VrikGame::GetQuitRequestEventType()
{
    return g_quitRequestEvent;
}

void SDLFatal(const char* message)
{
    std::fprintf(stderr, "%s: %s\n", message, SDL_GetError());
    std::fflush(stderr);
    SDL_Quit();
    std::exit(ExitStatus::kDisplayFailed);
}

void VrikGame::Initialize()
{
    QuitSignal::Install();
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        SDLFatal("Unable to initialize SDL");
    if (const DisplayProblem problem = FindDisplayProblem(); problem.status != 0)
    {
        // A display named but not reached fails as SDL's own start does; none named at all is
        // a start outside a desktop session.
        if (problem.status == ExitStatus::kDisplayFailed)
            std::fprintf(stderr, "Unable to initialize SDL: %s.\n", problem.text.c_str());
        else
            std::fprintf(stderr,
                         "vrik2: %s.\nStart it in a desktop session, or set "
                         "SDL_VIDEODRIVER=offscreen to run it with no window.\n",
                         problem.text.c_str());
        std::fflush(stderr);
        SDL_Quit();
        _exit(problem.status);
    }
    g_quitRequestEvent = QuitRequest::Register();
    if (g_quitRequestEvent == static_cast<uint32_t>(-1))
        SDLFatal("Unable to register user event");

    // Before the store and the log touch the save root: a second copy writes nothing there.
    TakeSaveRootOrExit(m_saveRootLock);

    Printf("------------------------------ INITIALIZING MODULES\n");
    Printf("Initializing Store.....");
    InitializeStore();
    CreatePersistentStorage();

    InitializeCoreModules();
    Printf("=== Vrik2 (%s)- Revision %d ===\n", GetConfigurationName(), GetRevision());
    InitializeGameModules();

    Printf("------------------------------ INITIALIZING GAME\n");
    IGraphicsEngine::GetInstance()->SetRenderCallback(
        []
        {
            if (World* world = World::GetInstance())
                world->Render();
        });
    World::GetInstance()->Start();
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    if (SDL_Window* window = graphics->GetWindow())
    {
        int minWidth, minHeight;
        GetMinimumClientSize(graphics->IsPortrait(), minWidth, minHeight);
        SDL_SetWindowMinimumSize(window, minWidth, minHeight);
        m_lastWidth = graphics->GetWindowWidth();
        m_lastHeight = graphics->GetWindowHeight();
    }
    if (Metrics* metrics = Metrics::GetInstance())
        metrics->SendView("World", "StartGame");
    Printf("------------------------------ VrikGame::Initialize() Complete\n");
}

void VrikGame::Run()
{
    QuitSignal::StartupEnded();
    while (!m_quit)
        Update();
}

void VrikGame::HandleQuit()
{
    ReleaseInputGrab();
    m_quit = true;
    // A script that runs from here on (the frame that ends, the level's end) is cut short.
    QuitSignal::Request();
}

void VrikGame::ReleaseInputGrab()
{
    // Sticky keys need nothing on this platform; only the window grab is let go.
    InputManager* input = InputManager::GetInstance();
    if (input && input->IsGrabEnabled())
    {
        input->SetGrabEnabled(false);
        input->SetGrabEnabled(true);
    }
}

void VrikGame::KeepAspect(int width, int height)
{
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    if (!graphics || !graphics->IsWindowed() || !graphics->GetWindow())
        return;
    int correctedWidth = width, correctedHeight = height;
    CorrectWindowSize(m_lastWidth, m_lastHeight, correctedWidth, correctedHeight,
                      graphics->IsPortrait());
    if (correctedWidth != width || correctedHeight != height)
        SDL_SetWindowSize(graphics->GetWindow(), correctedWidth, correctedHeight);
    m_lastWidth = correctedWidth;
    m_lastHeight = correctedHeight;
}

int VrikGame::RestMilliseconds() const
{
    if (m_quit)
        return 0;
    if (m_minimized)
        return kMinimizedRestMs;
    const World* world = World::GetInstance();
    double rest = world ? world->GetRestSeconds() : 0.0;
    if (rest > 0.0 && !m_focused)
    {
        const Simulator* simulator = world ? world->GetSimulator() : nullptr;
        if (!simulator || !simulator->IsSimulating() || simulator->IsPaused())
            rest = std::max(rest, kUnfocusedRestSeconds);
    }
    // Rounded up: waking a little late keeps the timers on their grid, waking early spins.
    return static_cast<int>(std::ceil(rest * 1000.0));
}

void VrikGame::HandleEvent(const SDL_Event& event)
{
    if (event.type == SDL_QUIT || event.type == g_quitRequestEvent)
    {
        HandleQuit();
        return;
    }
    if (event.type == SDL_WINDOWEVENT)
    {
        IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
        switch (event.window.event)
        {
        case SDL_WINDOWEVENT_MOVED:
            if (graphics)
                graphics->OnWindowMoved(event.window.data1, event.window.data2);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The size the window has, not the event's: after a full-screen switch that no
            // window manager carried out, SDL names the display's size for a window that kept
            // its own.
            if (graphics)
            {
                graphics->OnWindowResized();
                KeepAspect(graphics->GetWindowWidth(), graphics->GetWindowHeight());
            }
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            // The window's picture may be gone: a frame that draws what the last one drew is
            // presented again all the same.
            if (graphics)
                graphics->InvalidateFrame();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            m_minimized = true;
            if (World* world = World::GetInstance(); world && world->GetCreator())
                world->GetCreator()->Play().OnWindowMinimized();
            break;
        case SDL_WINDOWEVENT_RESTORED:
            m_minimized = false;
            if (graphics)
                graphics->InvalidateFrame();
            if (InputManager* input = InputManager::GetInstance())
                input->ClearState();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            m_focused = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            m_focused = false;
            SDL_SetModState(KMOD_NONE);
            ReleaseInputGrab();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            HandleQuit();
            break;
        default:
            break;
        }
        return;
    }
    if (event.type == kIgnoredEventType)
        return;
    if (!m_minimized)
    {
        if (InputManager* input = InputManager::GetInstance())
            input->HandleSDLEvent(&event);
    }
}

void VrikGame::Update()
{
    // The pass rests until the World has work due or an event comes, then drains the queue.
    SDL_Event event;
    const int rest = RestMilliseconds();
    if (rest > 0 && SDL_WaitEventTimeout(&event, rest))
        HandleEvent(event);
    while (SDL_PollEvent(&event))
        HandleEvent(event);
    if (QuitSignal::Received())
        HandleQuit();

    if (m_minimized)
        return;

    if (InputManager* input = InputManager::GetInstance())
        input->BeginFrame();
    World* world = World::GetInstance();
    world->Update();
    if (world->IsQuitRequested())
        HandleQuit();
    if (SoundInterpreter* sound = SoundInterpreter::GetInstance())
        sound->Update();
    UpdateWebClient();
    RunStoreCallbacks();
}

void VrikGame::Shutdown()
{
    if (World* world = World::GetInstance())
        world->ResetCreator();
    FinalizeAllModules();
    DeletePersistentStorage();
    ShutdownStore();
    m_saveRootLock.Release();
    SDL_Quit();
}
