// World state machine and frame scheduler.
#include "game/World.h"

#include "game/Creator.h"
#include "graphicsengine/GraphicsEngine.h"
#include "util/RepoBrowser.h"

#include <SDL2/SDL.h>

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
}
World::~World() = default;

void World::Start()
{
    m_started = true;
    // The loading screen's colour until the main menu is drawn.
    if (IGraphicsEngine* graphics = IGraphicsEngine::GetInstance())
        graphics->SetClearColour(251, 166, 24, 255);
}

void World::Update()
{
    const uint64_t now = SDL_GetPerformanceCounter();
    const double elapsed =
        static_cast<double>(now - m_lastFrame) / static_cast<double>(SDL_GetPerformanceFrequency());
    if (m_lastFrame != 0 && elapsed < kFrameSeconds)
    {
        SDL_Delay(1);
        return;
    }
    m_lastFrame = now;
    if (IGraphicsEngine* graphics = IGraphicsEngine::GetInstance())
        graphics->RenderFrame();
}

void World::Render() {}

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
