// The World takes the queued input every pass, so the queue cannot grow.
#include "gui/InputManager.h"
#include "world/World.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

TEST(WorldInput, QueueStaysEmptyAfterAMouseMove)
{
    ViewportRecord v;
    v.windowWidth = v.viewportWidth = 1024;
    v.windowHeight = v.viewportHeight = 768;
    InputManager::Create(v);
    ASSERT_TRUE(InitWorldModule());
    InputManager* input = InputManager::GetInstance();
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 200;
    e.motion.y = 100;
    input->HandleSDLEvent(&e);
    for (int frame = 0; frame < 20; ++frame)
    {
        input->BeginFrame();
        World::GetInstance()->Update();
        EXPECT_EQ(input->GetQueuedCount(), 0u) << "frame " << frame;
    }
    World::Destroy();
    InputManager::Destroy();
}
