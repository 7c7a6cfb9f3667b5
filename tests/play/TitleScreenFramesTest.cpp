// The title screen as the window shows it while nothing but its scenery moves: the frames are
// drawn in part (only the rectangles that changed, each command that stays within them drawn
// once, unclipped) and presented in part, and every one of them shows exactly what the same
// frame drawn whole shows.
#include "graphicsengine/GLGraphicsEngine.h"
#include "play/GameFixture.h"
#include "play/PresentedPicture.h"
#include "world/World.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace
{
class TitleScreenFrames : public Play::GameFixture
{
};

TEST_F(TitleScreenFrames, EachFrameDrawnInPartShowsWhatItShowsDrawnWhole)
{
    if (!StartGame())
        return;
    ASSERT_EQ(game->GetWorld().GetState(), World::kMainMenu);
    auto* engine = static_cast<GLGraphicsEngine*>(IGraphicsEngine::GetInstance());
    ASSERT_NE(engine, nullptr);
    game->Passes(kPasses / 10); // the fade in ends
    game->Frame();
    // The cake hops twelve times a second: 80 ticks of 1/62 s see a whole hop and more. A pass
    // draws its frame before the screen's tick, so the frame of each tick is drawn after it
    // (the pass's own frame then finds nothing changed); runs of eight frames drawn in part are
    // each followed by the same frame drawn whole.
    constexpr int kFrames = 80;
    const IGraphicsEngine::FrameCounts before = engine->GetFrameCounts();
    int partial = 0;
    for (int i = 0; i < kFrames; ++i)
    {
        SCOPED_TRACE("frame " + std::to_string(i));
        game->Pass(1.0 / 62.0);
        const uint64_t drawnInPart = engine->GetFrameCounts().partial;
        engine->RenderFrame();
        partial += engine->GetFrameCounts().partial > drawnInPart;
        if (i % 8 != 7)
            continue;
        gfx::RgbaPicture shown;
        ASSERT_TRUE(Play::ReadPresentedPicture(engine->GetWindow(), shown));
        // Drawn whole and presented whole, then read back the same way.
        game->Frame();
        gfx::RgbaPicture whole;
        ASSERT_TRUE(Play::ReadPresentedPicture(engine->GetWindow(), whole));
        ASSERT_EQ(shown.pixels.size(), whole.pixels.size());
        ASSERT_FALSE(shown.pixels.empty());
        bool drawn = false;
        for (size_t p = 4; p < whole.pixels.size() && !drawn; p += 4)
            drawn = !std::equal(&whole.pixels[p], &whole.pixels[p + 3], &whole.pixels[0]);
        ASSERT_TRUE(drawn) << "the frames are drawn, not one colour";
        size_t differ = 0, first = shown.pixels.size();
        for (size_t p = 0; p < shown.pixels.size(); p += 4)
            for (size_t c = 0; c < 3; ++c)
                if (shown.pixels[p + c] != whole.pixels[p + c])
                {
                    ++differ;
                    first = std::min(first, p / 4);
                    break;
                }
        EXPECT_EQ(differ, 0u) << "pixels differ from the frame drawn whole, the first at "
                              << first % size_t(shown.width) << "," << first / size_t(shown.width);
        if (i % 24 == 7)
            Shot("title_screen_" + std::to_string(i));
    }
    const IGraphicsEngine::FrameCounts after = engine->GetFrameCounts();
    EXPECT_GE(partial, kFrames * 3 / 4) << "the scenery's frames are drawn in part";
    const uint64_t window =
        uint64_t(engine->GetWindowWidth()) * uint64_t(engine->GetWindowHeight());
    EXPECT_LT((after.partialPixels - before.partialPixels) / uint64_t(std::max(partial, 1)),
              window / 2)
        << "and in parts smaller than the window";
}
} // namespace
