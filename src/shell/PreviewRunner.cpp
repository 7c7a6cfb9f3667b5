// The level preview renderer.
#include "shell/PreviewRunner.h"

#include "graphicsengine/GraphicsEngine.h"
#include "level/LevelFile.h"
#include "object/ObjectManager.h"
#include "shell/ModuleRegistry.h"
#include "shell/ReplayRunner.h"
#include "simulator/LevelRenderer.h"
#include "simulator/RunningLevel.h"
#include "simulator/Simulator.h"
#include "util/ExitStatus.h"
#include "util/Log.h"
#include "util/MessageRouter.h"
#include "util/RepoBrowser.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace
{
std::vector<std::string> LevelFilesIn(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file(error) && entry.path().extension() == ".vrk")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// One level: loaded, drawn, written back with its picture. False with a printed reason.
bool RenderPreview(const std::string& file, Simulator& simulator, IGraphicsEngine& engine)
{
    const Filepath::Path path(file);
    std::string text;
    if (!ReadLevelFileText(path, &text))
    {
        std::printf("%s: could not read the level\n", file.c_str());
        return false;
    }
    const bool loaded = LoadLevelForReplay(path, simulator);
    std::vector<uint8_t> preview;
    const bool captured =
        loaded &&
        engine.CaptureThumbnail([&simulator] { LevelRenderer(simulator).Render(1.0f); }, &preview);
    simulator.Clear();
    if (!loaded || !captured)
    {
        std::printf("%s: could not %s the level\n", file.c_str(), loaded ? "draw" : "load");
        return false;
    }
    if (!WriteLevelFile(path, preview, text))
    {
        std::printf("%s: could not write the level\n", file.c_str());
        return false;
    }
    return true;
}
} // namespace

int RunPreviewCommand(const std::string& folder)
{
    // Without a display SDL draws off screen (its offscreen driver), the same pictures; only a
    // driver that cannot start at all (SDL_VIDEODRIVER naming one) leaves nothing to draw with.
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        std::printf("Unable to initialize SDL: %s: the levels keep no preview\n", SDL_GetError());
        return ExitStatus::kDisplayFailed;
    }
    InitializePreviewModules();
    // The preview module table makes no effect engine, sound or keyboard: the level shows, plays
    // and reads none of them.
    std::optional<RunningLevel> running(std::in_place,
                                        LevelServices{.blueprints = ObjectManager::GetInstance(),
                                                      .messages = MessageRouter::GetInstance()});
    if (RepoBrowser* repo = RepoBrowser::GetInstance())
        if (!repo->LoadArchive("ROOT:data_common.zelp"))
            Warning("Failed to load ZELP: %s", "ROOT:data_common.zelp");
    int status = ExitStatus::kSuccess;
    int drawn = 0;
    Simulator& simulator = running->GetSimulator();
    IGraphicsEngine* engine = IGraphicsEngine::GetInstance();
    for (const std::string& file : LevelFilesIn(folder))
    {
        if (engine && RenderPreview(file, simulator, *engine))
            ++drawn;
        else
            status = ExitStatus::kCommandFailed;
    }
    std::printf("%d level previews drawn in %s\n", drawn, folder.c_str());
    std::fflush(stdout);
    running.reset();
    FinalizePreviewModules();
    SDL_Quit();
    return status;
}
