// Letter-box viewport, hires rule, projection and camera offset arithmetic.
#include "graphicsengine/Viewport.h"

#include "graphicsengine/GraphicsEngine.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// Checks the arithmetic between window and screen: where the 4:3 or 3:4 picture sits in a window,
// when high resolution applies, and how matrices and directions turn coordinates. Each row of the
// table pairs the arguments of one ComputeViewport call with the rectangle it must return. The
// other tests need no window either; they push single points through a matrix and compare the
// result.
struct Case
{
    int w, h;
    bool portrait, hires, lores;
    gfx::ViewportRect expected;
};

TEST(Viewport, LetterBoxAndHiresRule)
{
    // The bars are split evenly and halves are dropped: 1024 - 959 = 65 leaves y at 32. Without an
    // override, hires depends on the viewport's height, not the window's: 999 is too low and 1000
    // is enough, while the 600 x 1000 portrait window only yields 800.
    const Case cases[] = {
        {1600, 900, false, false, false, {200, 0, 1200, 900, false}},
        {1366, 768, false, false, false, {171, 0, 1024, 768, false}},
        {1920, 1080, false, false, false, {240, 0, 1440, 1080, true}},
        {1280, 1024, false, false, false, {0, 32, 1280, 959, false}},
        // The height is truncated, not rounded.
        {1024, 1000, false, false, false, {0, 116, 1024, 767, false}},
        {1333, 1000, false, false, false, {0, 0, 1333, 999, false}},
        {1334, 1000, false, false, false, {0, 0, 1333, 1000, true}},
        // Exactly 4:3 keeps the whole window.
        {1024, 768, false, false, false, {0, 0, 1024, 768, false}},
        {1600, 1200, false, false, false, {0, 0, 1600, 1200, true}},
        // "lores" wins over a tall window; "hires" wins over "lores".
        {1600, 1200, false, false, true, {0, 0, 1600, 1200, false}},
        {800, 600, false, true, true, {0, 0, 800, 600, true}},
        // Portrait: 3:4.
        {768, 1024, true, false, false, {0, 0, 768, 1024, true}},
        {1000, 1024, true, false, false, {116, 0, 768, 1024, true}},
        {600, 1000, true, false, false, {0, 100, 600, 800, false}},
    };
    for (const Case& c : cases)
    {
        const gfx::ViewportRect v = gfx::ComputeViewport(c.w, c.h, c.portrait, c.hires, c.lores);
        EXPECT_EQ(v.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(v.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(v.width, c.expected.width) << c.w << "x" << c.h;
        EXPECT_EQ(v.height, c.expected.height) << c.w << "x" << c.h;
        EXPECT_EQ(v.hires, c.expected.hires) << c.w << "x" << c.h;
    }
}

TEST(Viewport, ProjectionMapsTheVirtualScreen)
{
    const Matrix4x3 p = MakeProjection(false);
    const Vector2 topLeft = gfx::Transform(p, {0, 0});
    const Vector2 bottomRight = gfx::Transform(p, {1024, 768});
    EXPECT_FLOAT_EQ(topLeft.x, -1.0f);
    EXPECT_FLOAT_EQ(topLeft.y, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.x, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.y, -1.0f);
    EXPECT_FLOAT_EQ(p.m[2][2], -0.1f);
    const Matrix4x3 q = MakeProjection(true);
    // In portrait the axes swap, so the virtual x runs along the vertical direction.
    const Vector2 r = gfx::Transform(q, {1024, 384});
    EXPECT_FLOAT_EQ(r.x, 0.0f); // y 384 -> 0
    EXPECT_FLOAT_EQ(r.y, 1.0f); // x 1024 -> 1
}

TEST(Viewport, CameraOffsetCopiesOnlyWhenNeeded)
{
    const Matrix4x3 model = gfx::Translation(3, 4);
    // With a zero offset the very same object comes back, hence the comparison of addresses.
    // Otherwise the result is another matrix and the model stays unchanged, with the offset added
    // to the translation in row 3: 3 + 10 and 4 - 2.
    EXPECT_EQ(&ApplyCameraOffset(model, {0, 0}), &model);
    const Matrix4x3& moved = ApplyCameraOffset(model, {10, -2});
    EXPECT_NE(&moved, &model);
    EXPECT_FLOAT_EQ(moved.m[3][0], 13);
    EXPECT_FLOAT_EQ(moved.m[3][1], 2);
}

TEST(Viewport, MatrixProductAppliesTheOtherAfterThis)
{
    // Multiply changes m in place, so the calls are applied to a point in the order written.
    // Reversed, the point would end at (-40, 33).
    Matrix4x3 m = gfx::Scale(2, 3);
    gfx::Multiply(m, Matrix4x3::CreateRotation(-1.5707964f));
    gfx::Multiply(m, gfx::Translation(10, 20));
    // (1, 0) scaled to (2, 0), turned a quarter to (0, 2) in screen terms, then moved.
    const Vector2 p = gfx::Transform(m, {1, 0});
    EXPECT_NEAR(p.x, 10.0f, 1e-5);
    EXPECT_NEAR(p.y, 22.0f, 1e-5);
}

TEST(Viewport, DirectionToRotation)
{
    EXPECT_FLOAT_EQ(DirectionToRotation({1, 0}), 0.0f);
    EXPECT_FLOAT_EQ(DirectionToRotation({-1, 0}), 3.1415927f);
    // The sign is opposite to CreateRotation's, which needs a negative quarter turn to bring +x
    // onto +y.
    EXPECT_FLOAT_EQ(DirectionToRotation({0, 1}), 1.5707964f);
    EXPECT_FLOAT_EQ(DirectionToRotation({0, -1}), -1.5707964f);
    // Slightly out of range from rounding still gives a number.
    EXPECT_FALSE(std::isnan(DirectionToRotation({1.0000001f, 1e-9f})));
}
} // namespace
