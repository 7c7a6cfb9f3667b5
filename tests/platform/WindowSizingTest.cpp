// Window sizing arithmetic: dragging edges and corners keeps 4:3 (or 3:4) and the minimum.
#include "platform/WindowSizing.h"

#include <gtest/gtest.h>

namespace
{
struct Case
{
    ClientRect dragged;
    int edge;
    bool portrait;
    ClientRect expected;
};

TEST(WindowSizing, CorrectsDraggedRectangles)
{
    const Case cases[] = {
        // Bottom edge: the height leads.
        {{0, 0, 1024, 300}, SIZING_Bottom, false, {0, 0, 640, 480}},
        {{0, 0, 1024, 600}, SIZING_Bottom, false, {0, 0, 800, 600}},
        {{10, 20, 500, 620}, SIZING_Top, false, {10, 20, 810, 620}},
        // Right edge: the width leads.
        {{0, 0, 1000, 768}, SIZING_Right, false, {0, 0, 1000, 750}},
        // Left edge narrower than the minimum: width 640, height 480; left and top stay.
        {{100, 50, 600, 800}, SIZING_Left, false, {100, 50, 740, 530}},
        {{0, 0, 1001, 5}, SIZING_BottomRight, false, {0, 0, 1001, 751}},
        // Portrait: 3:4 with a minimum of 480x640.
        {{0, 0, 300, 300}, SIZING_Right, true, {0, 0, 480, 640}},
        {{0, 0, 100, 800}, SIZING_Bottom, true, {0, 0, 600, 800}},
        // Edge values outside 1..8 change nothing.
        {{0, 0, 123, 45}, SIZING_None, false, {0, 0, 123, 45}},
        {{0, 0, 123, 45}, 9, false, {0, 0, 123, 45}},
    };
    for (const Case& c : cases)
    {
        const ClientRect r = CorrectSizing(c.dragged, c.edge, c.portrait);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right) << "edge " << c.edge << " w " << c.dragged.Width();
        EXPECT_EQ(r.bottom, c.expected.bottom) << "edge " << c.edge << " h " << c.dragged.Height();
    }
}

TEST(WindowSizing, ResizeWithoutEdgeLetsChangedSideLead)
{
    int w = 1024, h = 900;
    CorrectWindowSize(1024, 768, w, h, false);
    EXPECT_EQ(w, 1200);
    EXPECT_EQ(h, 900);
    w = 800;
    h = 768;
    CorrectWindowSize(1024, 768, w, h, false);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    w = 320;
    h = 200;
    CorrectWindowSize(1024, 768, w, h, false);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}
TEST(WindowSizing, FitsSettingsSizesToTheDisplay)
{
    struct FitCase
    {
        int width, height, displayWidth, displayHeight;
        bool portrait;
        int expectedWidth, expectedHeight;
    };
    const FitCase cases[] = {
        {1024, 768, 1280, 1024, false, 1024, 768},
        // A hand-edited settings file: wider than any display, or a saturated 1e300.
        {16385, 768, 1280, 1024, false, 1280, 768},
        {2147483647, 2147483647, 1920, 1080, false, 1920, 1080},
        {0, -5, 1280, 1024, false, 640, 480},
        {-2147483647 - 1, 100, 1280, 1024, true, 480, 640},
        // Display unknown: the fixed bound.
        {16385, 16385, 0, 0, false, kMaxWindowSide, kMaxWindowSide},
        // A display below the minimum keeps the window on it.
        {1024, 768, 600, 400, false, 600, 400},
    };
    for (const FitCase& c : cases)
    {
        int width = c.width, height = c.height;
        FitWindowToDisplay(width, height, c.displayWidth, c.displayHeight, c.portrait);
        EXPECT_EQ(width, c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(height, c.expectedHeight) << c.width << "x" << c.height;
    }
}
} // namespace
