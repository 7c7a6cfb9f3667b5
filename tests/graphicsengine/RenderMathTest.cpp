// The sprite model and faded colour shared by the engine's sprite draws and the effect batches.
#include "graphicsengine/RenderMath.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace
{
TEST(RenderMathTest, SpriteScaleTreatsZeroAsUnscaledAndFlipsX)
{
    struct Case
    {
        Vector2 scale;
        bool flip;
        Vector2 expected;
    } const cases[] = {
        {Vector2(0, 0), false, Vector2(1, 1)},    {Vector2(0, 0), true, Vector2(-1, 1)},
        {Vector2(2, 3), false, Vector2(2, 3)},    {Vector2(2, 3), true, Vector2(-2, 3)},
        {Vector2(0, 2), true, Vector2(-0.0f, 2)}, // only both zero means unscaled
    };
    for (const Case& c : cases)
        EXPECT_EQ(gfx::SpriteScale(c.scale, c.flip), c.expected)
            << c.scale.x << "," << c.scale.y << (c.flip ? " flipped" : "");
}

TEST(RenderMathTest, SpriteModelScalesShiftsTurnsThenPlaces)
{
    // Unturned, unshifted: a point is scaled then placed.
    const Matrix4x3 plain = gfx::SpriteModel(Vector2(100, 50), 0.0f, Vector2(2, 3), true);
    EXPECT_EQ(gfx::Transform(plain, Vector2(1, 1)), Vector2(98, 53));
    // The shift moves the point before it is scaled.
    const Matrix4x3 shifted =
        gfx::SpriteModel(Vector2(100, 50), 0.0f, Vector2(2, 3), false, 1.0f, -1.0f);
    EXPECT_EQ(gfx::Transform(shifted, Vector2(1, 1)), Vector2(104, 50));
    // A quarter turn, then the placement.
    const Matrix4x3 turned = gfx::SpriteModel(Vector2(10, 20), 1.5707963f, Vector2(0, 0), false);
    const Vector2 p = gfx::Transform(turned, Vector2(1, 0));
    EXPECT_NEAR(std::fabs(p.x - 10.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(p.y - 20.0f), 1.0f, 1e-5f);
}

TEST(RenderMathTest, FadedColourSaturatesAndTreatsNaNAsClear)
{
    const Colour base(10, 20, 30, 200);
    struct Case
    {
        float factor;
        int alpha;
    } const cases[] = {
        {1.0f, 200},   {0.5f, 100}, {2.0f, 255},
        {-1.0f, 0},    {0.0f, 0},   {std::numeric_limits<float>::quiet_NaN(), 0},
        {0.999f, 199},
    };
    for (const Case& c : cases)
    {
        const Colour faded = gfx::FadedColour(base, c.factor);
        EXPECT_EQ(faded.a, c.alpha) << c.factor;
        EXPECT_EQ(faded.r, 10);
        EXPECT_EQ(faded.g, 20);
        EXPECT_EQ(faded.b, 30);
    }
}
} // namespace
