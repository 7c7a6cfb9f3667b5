// The shader variant follows the context: a desktop context builds every program at the first
// attempt, without compile errors in the log.
#include "graphicsengine/ShaderPrograms.h"

#include "graphicsengine/GraphicsEngine.h"
#include "support/TestSupport.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
// ES contexts prefix the version with the language's name, while desktop ones start with the
// number. Null is covered too, since glGetString returns it on failure.
TEST(ShaderPrograms, TellsEsShadingLanguagesFromDesktopOnes)
{
    const struct
    {
        const char* version;
        bool es;
    } cases[] = {
        {"OpenGL ES GLSL ES 1.00", true},
        {"OpenGL ES GLSL ES 3.20", true},
        {"1.20", false},
        {"4.60 NVIDIA", false},
        {"", false},
        {nullptr, false},
    };
    // A null text must not be streamed, so it is named instead.
    for (const auto& c : cases)
        EXPECT_EQ(IsGlslEsVersion(c.version), c.es) << (c.version ? c.version : "null");
}

TEST(ShaderPrograms, DesktopContextBuildsEveryProgramWithoutAnError)
{
    // Program building needs a real GL context, hence a display.
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY: run under xvfb-run";
    ASSERT_EQ(IGraphicsEngine::GetInstance(), nullptr);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SetGraphicsWindowTitle("shader test");
    {
        // The capture starts before the engine exists, because the shaders are compiled while it
        // is created.
        TestSupport::LogCapture log;
        CreateGraphicsEngine(640, 480, false, nullptr, nullptr);
        ASSERT_NE(IGraphicsEngine::GetInstance(), nullptr);
        for (const ShaderProgram* program :
             {&g_texturedProgram, &g_alphaThresholdProgram, &g_vertexColouredProgram,
              &g_packedAlphaProgram, &g_flatProgram})
            EXPECT_NE(program->program, 0u);
        EXPECT_FALSE(log.Contains("Trying alternative shader"));
        // Each line is copied, so lowering its case leaves the captured log unchanged.
        for (std::string line : log.lines)
        {
            std::transform(line.begin(), line.end(), line.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            EXPECT_EQ(line.find("error"), std::string::npos) << line;
        }
        DestroyGraphicsEngine();
    }
    // The title outlives the engine, so it is put back for later tests.
    SetGraphicsWindowTitle(kGameWindowTitle);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
} // namespace
