// The World takes the queued input every pass, so the queue cannot grow.
#include "gui/InputManager.h"
#include "world/World.h"
#include "world/WorldServices.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace
{
// An engine of the input alone: no packs, no window.
class InputOnly : public WorldServices
{
public:
    explicit InputOnly(InputManager& input) : m_input(input) {}
    bool IsArchiveLoaded(const std::string&) override { return false; }
    // Every load reports failure and no archive ever counts as loaded, so the test's World has to
    // take its input without a single pack.
    bool LoadArchive(const std::string&, Progress) override { return false; }
    void UnloadArchive(const std::string&, Progress) override {}
    void LoadArchiveAtlases(const std::string&, Progress) override {}
    void UnloadArchiveAtlases(const std::string&, Progress) override {}
    void LoadAllAtlases() override {}
    bool IsEngineHighResolution() override { return false; }
    void PresentFrame() override {}
    void ReleaseTextures() override {}
    void ClearTextures() override {}
    void ReloadDefaultImage() override {}
    void RecreateTextPrinter() override {}
    void LoadFonts(bool) override {}
    // Names the input alone; the other members of WorldEngine keep their default values.
    WorldEngine GetEngine() override { return {.input = &m_input}; }

private:
    // Borrowed, not owned: the input manager must outlive the World that holds these services.
    InputManager& m_input;
};
} // namespace

TEST(WorldInput, QueueStaysEmptyAfterAMouseMove)
{
    ViewportRecord v;
    v.windowWidth = v.viewportWidth = 1024;
    v.windowHeight = v.viewportHeight = 768;
    InputManager::Create(v);
    InputManager* input = InputManager::GetInstance();
    ASSERT_TRUE(InitWorldModule(std::make_unique<InputOnly>(*input)));
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 200;
    e.motion.y = 100;
    // The one event is handed in before the loop, so the first pass has it to take; the other 19
    // passes get no new SDL event and show that nothing piles up.
    input->HandleSDLEvent(&e);
    for (int frame = 0; frame < 20; ++frame)
    {
        input->BeginFrame();
        World::GetInstance()->Update();
        // Read after Update, because the World's pass is what must leave the queue empty.
        EXPECT_EQ(input->GetQueuedCount(), 0u) << "frame " << frame;
    }
    // The World goes first, since its services still refer to the input manager.
    World::Destroy();
    InputManager::Destroy();
}
