// The letter-box of the 1024 x 768 virtual screen inside the window, and the hires rule.
#pragma once

namespace gfx
{
constexpr int kVirtualWidth = 1024;
constexpr int kVirtualHeight = 768;

struct ViewportRect
{
    int x = 0, y = 0, width = 0, height = 0;
    bool hires = false;
};

// Window size in pixels to the letter-boxed viewport (4:3, or 3:4 when portrait). The hires
// flag: option "hires", or no option "lores" and a viewport at least 1000 pixels high.
ViewportRect ComputeViewport(int windowWidth, int windowHeight, bool portrait, bool optionHires,
                             bool optionLores);
} // namespace gfx
