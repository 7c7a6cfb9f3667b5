// Reading a window back from the X server. Compiled on its own: Xlib's macros would reach the
// other sources of a batch.
#include "play/PresentedPicture.h"

#include <SDL2/SDL.h>
#include <cstddef>
#include <cstdint>

// Xlib's headers come last: they define None and Bool as macros.
// clang-format off
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace Play
{
namespace
{
// A channel of a pixel by its mask, as eight bits.
uint8_t Channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const unsigned long top = mask >> shift;
    const unsigned long value = (pixel & mask) >> shift;
    return uint8_t(top == 255 ? value : value * 255 / top);
}
} // namespace

bool ReadPresentedPicture(SDL_Window* window, gfx::RgbaPicture& out)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    // The game's own connection: the image is taken after every request the game sent.
    Display* display = info.info.x11.display;
    const Window x11Window = info.info.x11.window;
    XSync(display, False);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, x11Window, &attributes) || attributes.width <= 0 ||
        attributes.height <= 0)
        return false;
    XImage* image = XGetImage(display, x11Window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    out.width = attributes.width;
    out.height = attributes.height;
    out.pixels.assign(size_t(out.width) * size_t(out.height) * 4, 255);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
        {
            const unsigned long p = XGetPixel(image, x, y);
            uint8_t* rgba = &out.pixels[(size_t(y) * size_t(out.width) + size_t(x)) * 4];
            rgba[0] = Channel(p, image->red_mask);
            rgba[1] = Channel(p, image->green_mask);
            rgba[2] = Channel(p, image->blue_mask);
        }
    XDestroyImage(image);
    return true;
}
} // namespace Play
