// Letter-box arithmetic: single-precision aspect values compared and multiplied in double.
#include "graphicsengine/Viewport.h"

namespace gfx
{
// Fits a 4:3 or 3:4 rectangle into the window and centres it, narrowing it in a window that is too
// wide and lowering it in one that is too tall.
ViewportRect ComputeViewport(int windowWidth, int windowHeight, bool portrait, bool optionHires,
                             bool optionLores)
{
    ViewportRect v;
    v.width = windowWidth;
    v.height = windowHeight;
    if (windowWidth > 0 && windowHeight > 0)
    {
        // Rounded to float like the target, so 1024 x 768 compares equal and keeps the whole
        // window.
        const float aspect = static_cast<float>(static_cast<double>(windowWidth) /
                                                static_cast<double>(windowHeight));
        const float target = portrait ? 0.75f : 4.0f / 3.0f;
        if (static_cast<double>(aspect) > static_cast<double>(target))
        {
            // 1920 x 1080 gives width 1440 and x = 240.
            v.width = static_cast<int>(static_cast<double>(target) * windowHeight + 0.5);
            v.x = (windowWidth - v.width) / 2;
        }
        else if (static_cast<double>(aspect) < static_cast<double>(target))
        {
            v.height =
                static_cast<int>(static_cast<double>(windowWidth) / static_cast<double>(target));
            v.y = (windowHeight - v.height) / 2;
        }
    }
    // The letter-boxed height decides, not the window's.
    v.hires = optionHires || (!optionLores && v.height >= 1000);
    return v;
}
} // namespace gfx
