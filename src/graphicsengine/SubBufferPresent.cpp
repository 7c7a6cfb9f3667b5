// The GLX entry points are looked up through SDL, so no X11 or GLX header is needed here.
#include "graphicsengine/SubBufferPresent.h"

#include <SDL2/SDL.h>
#include <cctype>
#include <cstring>
#include <string>

namespace gfx
{
bool IsSoftwareRenderer(const char* renderer)
{
    if (!renderer)
        return false;
    std::string name(renderer);
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader"})
        if (name.find(word) != std::string::npos)
            return true;
    return false;
}

bool SubBufferPresent::Init()
{
    m_copy = nullptr;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return false;
    using CurrentContext = void* (*)();
    using QueryExtensions = const char* (*)(void* display, int screen);
    auto context = reinterpret_cast<CurrentContext>(SDL_GL_GetProcAddress("glXGetCurrentContext"));
    auto display = reinterpret_cast<CurrentDisplay>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
    auto drawable =
        reinterpret_cast<CurrentDrawable>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
    auto extensions =
        reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    auto copy = reinterpret_cast<CopyFunction>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    // An EGL context under X answers none of these with a context of its own.
    if (!context || !display || !drawable || !extensions || !copy || !context())
        return false;
    // Screen 0: the screen of nearly every X server; the extension is the driver's, the same on
    // each of its screens.
    void* const shown = display();
    const char* list = shown ? extensions(shown, 0) : nullptr;
    if (!drawable() || !list || !std::strstr(list, "GLX_MESA_copy_sub_buffer"))
        return false;
    m_display = display;
    m_drawable = drawable;
    m_copy = copy;
    return true;
}

void SubBufferPresent::Copy(const std::vector<PixelRect>& rects) const
{
    if (!m_copy)
        return;
    void* const display = m_display();
    const unsigned long drawable = m_drawable();
    if (!display || !drawable)
        return;
    for (const PixelRect& r : rects)
        if (!r.IsEmpty())
            m_copy(display, drawable, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
}
} // namespace gfx
