// Presenting a part of the window: where the GL context is GLX's and offers
// GLX_MESA_copy_sub_buffer (Mesa's software rasterisers under X among them), rectangles of the
// back buffer are copied to the window on their own, so a frame that changed a little costs
// the X server and the copy a little.
#pragma once

#include "graphicsengine/DrawList.h"

#include <vector>

namespace gfx
{
// True for the renderer names of software rasterisers (Mesa's llvmpipe, softpipe and swrast,
// and the like): there a frame's every pixel costs the processor.
bool IsSoftwareRenderer(const char* renderer);

class SubBufferPresent
{
public:
    // Looks the GLX entry points up for the current context; false (and Copy does nothing)
    // where they or the extension are missing, or the context is not GLX's.
    bool Init();
    bool IsAvailable() const { return m_copy != nullptr; }
    // Copies the rectangles (GL's way up) of the back buffer to the window.
    void Copy(const std::vector<PixelRect>& rects) const;

private:
    using CopyFunction = void (*)(void* display, unsigned long drawable, int x, int y, int width,
                                  int height);
    using CurrentDisplay = void* (*)();
    using CurrentDrawable = unsigned long (*)();
    CopyFunction m_copy = nullptr;
    // Asked at every copy: a switch to or from full screen may give the window a new drawable,
    // and a copy to one that is gone is an X error, which SDL's handler cannot survive.
    CurrentDisplay m_display = nullptr;
    CurrentDrawable m_drawable = nullptr;
};
} // namespace gfx
