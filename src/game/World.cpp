// World state machine and frame scheduler.
#include "game/World.h"

#include "game/Creator.h"
#include "game/ui/ScreenViewer.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/TextPrinter.h"
#include "gui/InputManager.h"
#include "math/Colour.h"
#include "math/Vector2.h"
#include "platform/SoundInterpreter.h"
#include "util/CommandLine.h"
#include "util/RepoBrowser.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdlib>

World* World::s_instance = nullptr;

namespace
{
// The user-interface tick presents a frame 62 times a second.
constexpr double kFrameSeconds = 1.0 / 62.0;
} // namespace

// The common pack is always loaded, with the variant of the art set in use.
World::World()
{
    RepoBrowser* repo = RepoBrowser::GetInstance();
    if (!repo)
        return;
    repo->LoadArchive("ROOT:data_common.zelp");
    const IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    const bool hires = graphics && graphics->IsHighResolution();
    repo->LoadArchive(hires ? "ROOT:data_common.hi.zelp" : "ROOT:data_common.lo.zelp");
    // The fonts live in the common pack, which was not loaded when the printer started.
    if (TextPrinter* printer = TextPrinter::GetInstance())
        printer->Load(hires ? "DATA:fonts/fonts_hires.lua" : "DATA:fonts/fonts.lua");
}
World::~World() = default; // the viewer's screen goes while every service still exists

// The first transition, to the main menu, comes with the World's screens; until then the
// loading screen stays, with the main menu's music, or the screen named on the command line
// shows.
void World::Start()
{
    if (SoundInterpreter* sound = SoundInterpreter::GetInstance())
    {
        // The music plays a little below full volume from its first track on.
        sound->SetMusicVolume(-300);
        sound->PlayMusic("FEMusic", 0);
    }
    std::string name = GetOptionValue("screen");
    if (name.empty())
        if (const char* env = std::getenv("VRIK_SCREEN"))
            name = env;
    if (!name.empty())
        m_viewer = ScreenViewer::Create(name);
}

void World::Update()
{
    PollInput();
    const uint64_t now = SDL_GetPerformanceCounter();
    const double elapsed =
        static_cast<double>(now - m_lastFrame) / static_cast<double>(SDL_GetPerformanceFrequency());
    if (m_lastFrame != 0 && elapsed < kFrameSeconds)
    {
        SDL_Delay(1);
        return;
    }
    const float dt = m_lastFrame != 0 ? float(std::min(elapsed, 0.1)) : float(kFrameSeconds);
    m_lastFrame = now;
    if (m_viewer)
        m_viewer->Update(dt);
    if (IGraphicsEngine* graphics = IGraphicsEngine::GetInstance())
        graphics->RenderFrame();
}

// Every queued input event is taken once per pass, so the queue never grows; the shown screen
// reads them, if there is one. Committing the cursor ends the motion the input manager reported
// this frame.
void World::PollInput()
{
    InputManager* input = InputManager::GetInstance();
    if (!input)
        return;
    InputEvent event;
    while (input->PollEvent(event))
        if (m_viewer)
            m_viewer->HandleInput(event);
    input->CommitCursor();
}

// The loading screen: the loading colour over the virtual screen and the game's name.
void World::Render()
{
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    if (!graphics)
        return;
    if (m_viewer)
    {
        graphics->DrawRect(Vector2(0.0f, 0.0f), Vector2(1024.0f, 768.0f),
                           Colour(86, 140, 186, 255));
        m_viewer->Render();
        return;
    }
    graphics->DrawRect(Vector2(0.0f, 0.0f), Vector2(1024.0f, 768.0f), Colour(251, 166, 24, 255));
    if (TextPrinter* printer = TextPrinter::GetInstance())
    {
        const Colour ink(60, 30, 10, 255);
        printer->GetFont("title")->PrintString("Vrik2", ink, Vector2(512.0f, 360.0f), true, true,
                                               Vector2(1.0f, 0.0f), Vector2(1.0f, 1.0f));
        printer->GetFont("default")->PrintString("Loading...", ink, Vector2(512.0f, 410.0f), true,
                                                 true, Vector2(1.0f, 0.0f), Vector2(1.0f, 1.0f));
    }
}

void World::ResetCreator()
{
    m_creator.reset();
}

bool InitWorldModule()
{
    if (!World::s_instance)
        World::s_instance = new World;
    return true;
}

bool ShutdownWorldModule()
{
    delete World::s_instance;
    World::s_instance = nullptr;
    return true;
}
