// The graphics engine: the game window, its OpenGL context and the presentation of frames.
#pragma once

#include <functional>

struct SDL_Window;

// A cursor or icon picture: 32-bit RGBA pixels, copied by the engine.
struct WindowImage
{
    const unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
};

class IGraphicsEngine
{
public:
    virtual ~IGraphicsEngine() = default;

    // Null before the module "Graphics Engine" started and after it stopped.
    static IGraphicsEngine* GetInstance() { return s_instance; }

    // Draws and presents one frame: clear, the render callback, swap.
    virtual void RenderFrame() = 0;
    // The scene drawer the frame runs (the World's Render).
    virtual void SetRenderCallback(std::function<void()> callback) = 0;

    // Window events forwarded by the main loop.
    virtual void OnWindowMoved(int x, int y) = 0;
    virtual void OnWindowResized() = 0;

    virtual void SetClearColour(unsigned char r, unsigned char g, unsigned char b,
                                unsigned char a) = 0;

    virtual bool IsWindowed() const = 0;
    virtual bool IsPortrait() const = 0;
    virtual bool IsHighResolution() const = 0;
    virtual int GetWindowWidth() const = 0;
    virtual int GetWindowHeight() const = 0;
    virtual SDL_Window* GetWindow() const = 0;

protected:
    static IGraphicsEngine* s_instance;
    friend void CreateGraphicsEngine(int, int, bool, const WindowImage*, const WindowImage*);
    friend void DestroyGraphicsEngine();
};

// Opens the window (width x height client pixels; full screen with the option "fullscreen")
// and creates the engine singleton. False when no window or GL context could be made.
void CreateGraphicsEngine(int width, int height, bool phonePlatform, const WindowImage* icon,
                          const WindowImage* cursor);
bool IsGraphicsEngineCreated();
void DestroyGraphicsEngine();

// The sprite manager lives beside the engine; see SpriteManager.h once sprites exist.
void CreateSpriteManager();
void DestroySpriteManager();
