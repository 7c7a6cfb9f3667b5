// Widget toolkit: one frame of input handling and layout, and one drawn frame, of a screen of
// 500 widgets (50 panels of nine children: buttons with animations and labels, texts, sprites).
// Target: input handling and layout under 1 ms of CPU per frame. The drawing benchmark needs a
// window (run under xvfb-run).
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextPrinter.h"
#include "graphicsengine/TextureManager.h"
#include "gui/GUIScreen.h"
#include "gui/InputManager.h"
#include "gui/ParentExt.h"
#include "script/LuaTable.h"
#include "util/Filepath.h"
#include "util/Log.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
// Writes the Lua table for one panel and its nine children: five buttons, two labels, a sprite and
// a plain widget. Panels stand ten to a row, 100 apart across and 140 down, so panel 23 lands at x
// = 320, y = 320.
std::string PanelTable(int i)
{
    const int x = 20 + (i % 10) * 100, y = 40 + (i / 10) * 140;
    std::string t = "{ name = 'Panel" + std::to_string(i) + "', position = { " + std::to_string(x) +
                    ", " + std::to_string(y) +
                    " }, width = 96, height = 136, parent_ext = { children = {";
    // Button rows start at 12 and are 22 apart, so the last is at 100. The labels follow at 116
    // and 126, inside the panel's height of 136.
    for (int b = 0; b < 5; ++b)
        t += "{ name = 'B" + std::to_string(i) + "_" + std::to_string(b) + "', position = { 48, " +
             std::to_string(12 + b * 22) +
             " }, button_ext = {}, anim_ext = { animation = 'gui/button.anim', do_not_animate = "
             "true,"
             " additional_scale = 0.5 }, text_ext = { font = 'default', text = 'Button', style = "
             "'centre centy' } },";
    // The index in the name keeps the two labels distinct within the panel, and the panel number
    // keeps them distinct across the screen.
    for (int l = 0; l < 2; ++l)
        t += "{ name = 'L" + std::to_string(i) + "_" + std::to_string(l) + "', position = { 4, " +
             std::to_string(116 + l * 10) +
             " }, text_ext = { font = 'default', text = 'Label text' } },";
    t += "{ name = 'S" + std::to_string(i) +
         "', position = { 80, 120 }, sprite_ext = { sprite = 'DATA:animations/gui/pip.png' } },";
    t +=
        "{ name = 'P" + std::to_string(i) + "', position = { 10, 120 }, width = 20, height = 10 },";
    return t + "} } }";
}

// The services a screen needs, once, and a screen of 500 widgets.
struct Fixture
{
    // Builds the services first and then the screen that uses them. The DATA alias is registered
    // before the managers and panels, whose tables name files under it.
    Fixture()
    {
        SetDebugOutputEnabled(false);
        Filepath::RegisterAlias("DATA", std::string(VRIK_DATA_DIR));
        // The window is optional: without a display the engine is left out, the input benchmark
        // still runs, and the drawing benchmark skips itself.
        if (std::getenv("DISPLAY"))
        {
            SDL_InitSubSystem(SDL_INIT_VIDEO);
            SetGraphicsWindowTitle("toolkit benchmark");
            CreateGraphicsEngine(1024, 768, false, nullptr, nullptr);
            SDL_GL_SetSwapInterval(0);
        }
        // Created if there is no instance yet, so one that already exists at this point is kept.
        if (!TextureManager::GetInstance())
            TextureManager::Create();
        SpriteManager::Create();
        if (!TextPrinter::GetInstance())
            TextPrinter::Create();
        InputManager::Create(ViewportRecord());
        screen = std::make_unique<GUIScreen>(nullptr);
        for (int i = 0; i < 50; ++i)
        {
            // Each panel gets a fresh Lua state that ends with this pass of the loop, so the
            // global name w can be reused for all fifty.
            LuaTable table;
            table.CreateState({});
            if (!table.RunString(("w = " + PanelTable(i)).c_str()))
                std::abort();
            // Makes the panel's table the current one; Load is then handed the LuaTable in that
            // position.
            table.PushTable("w");
            auto w = std::make_unique<Widget>(screen.get());
            // A panel that fails to load is dropped without a message. The widgets counter reveals
            // it by falling below 500.
            if (w->Load(table))
                screen->AddWidget(std::move(w));
        }
        // Two updates of zero time run here so that the work of the first passes over a new screen
        // stays out of the measured frames.
        screen->Update(0.0f);
        screen->Update(0.0f);
    }
    // Counts each root and its direct children, here 50 * (1 + 9) = 500; deeper levels are not
    // visited. A root must have a ParentExt, because the pointer is used unchecked.
    int CountWidgets() const
    {
        int n = 0;
        for (const auto& root : screen->GetRoots())
            n += 1 + int(root->GetExt<ParentExt>()->GetChildren().size());
        return n;
    }
    std::unique_ptr<GUIScreen> screen;
};

// Both benchmarks share this one screen, so whatever state the input benchmark leaves is what the
// drawing benchmark renders when it runs afterwards.
Fixture& Get()
{
    static Fixture fixture;
    return fixture;
}

// Three cursor moves over the panels (hover changes every frame), a click every tenth frame,
// then the screen's update of 1/62 s.
void BM_InputAndLayout500Widgets(benchmark::State& state)
{
    Fixture& f = Get();
    state.counters["widgets"] = f.CountWidgets();
    int frame = 0;
    for (auto _ : state)
    {
        for (int m = 0; m < 3; ++m)
        {
            InputEvent motion(IET_Motion);
            // At frame 10 the three moves go to x = 370, 471 and 572 with y = 530, 601 and 672.
            // The remainders keep the positions inside the 1024 x 768 window.
            motion.x = (frame * 37 + m * 101) % 1024;
            motion.y = (frame * 53 + m * 71) % 768;
            motion.dx = 3;
            f.screen->HandleInput(motion);
        }
        if (frame % 10 == 0)
        {
            InputEvent press(IET_ButtonDown);
            press.button = 1;
            // Same formula as the first move of this frame, so the click falls where the cursor
            // was at m = 0. The release copies the press, so both happen at one point.
            press.x = (frame * 37) % 1024;
            press.y = (frame * 53) % 768;
            f.screen->HandleInput(press);
            InputEvent release = press;
            release.type = IET_ButtonUp;
            f.screen->HandleInput(release);
        }
        f.screen->Update(1.0f / 62.0f);
        ++frame;
    }
}
// Reports the CPU time of the whole process, so work the toolkit might do on other threads would
// be included.
BENCHMARK(BM_InputAndLayout500Widgets)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_Render500Widgets(benchmark::State& state)
{
    Fixture& f = Get();
    IGraphicsEngine* engine = IGraphicsEngine::GetInstance();
    // There is no engine when the fixture was built without a display, so this check must come
    // before the callback is set.
    if (!engine)
    {
        state.SkipWithError("no window: run under xvfb-run");
        return;
    }
    engine->SetRenderCallback(
        [&]
        {
            f.screen->Render(false, false);
            // Makes the frame's time include the completed drawing and not just the queued calls.
            glFinish();
        });
    for (auto _ : state)
        engine->RenderFrame();
    // Cleared before returning, because the callback captures the local reference f.
    engine->SetRenderCallback(nullptr);
}
BENCHMARK(BM_Render500Widgets)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace

BENCHMARK_MAIN();
