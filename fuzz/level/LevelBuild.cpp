// Fuzz target: any text read as a level and built as a downloaded level is, from the game's own
// blueprints and extensions; every object made is removed again before the next input.
#include "animation/LuaLibAnimation.h"
#include "extensions/ExtensionSetup.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"
#include "level/LevelDescription.h"
#include "level/LevelFile.h"
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/ObjectManager.h"
#include "script/LuaLibManager.h"
#include "util/Filepath.h"
#include "util/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
struct Sink : LevelSink
{
    void OnLevelProperties(const LevelProperties&, LuaTable&) override {}
    void AddObject(Object* object) override { objects.push_back(object); }
    ObjectManager* GetBlueprints() override { return ObjectManager::GetInstance(); }
    std::vector<Object*> objects;
};

std::string g_dataDir;

void RemoveData()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_dataDir, ignored);
}

// The game's data folder, as the packer merges it, in a scratch copy removed at exit; then the
// services a level's objects stand on.
void StartServices()
{
    SetDebugOutputEnabled(false);
    namespace fs = std::filesystem;
    g_dataDir =
        (fs::temp_directory_path() / ("vrik-fuzz-level-" + std::to_string(getpid()))).string() +
        "/";
    fs::remove_all(g_dataDir);
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(std::string(VRIK_SOURCE_DIR) + "/data/data_common", g_dataDir, options);
    fs::copy(std::string(VRIK_SOURCE_DIR) + "/data/loose/data", g_dataDir, options);
    std::atexit(RemoveData);
    Filepath::RegisterAlias("DATA", g_dataDir);
    GuidPool::ResetAll();
    LuaLibManager::Create();
    InstallLuaLibAnimation();
    InstallLuaLibObject();
    TextureManager::Create();
    SpriteManager::Create();
    ObjectManager::Create();
    ExtensionRegistry::Create();
    InstallGameplayExtensions();
    InitializeRegisterExtensionsModule();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (StartServices(), true);
    (void)started;
    LevelDescription level;
    if (!ParseLevelDescription(std::string(reinterpret_cast<const char*>(data), size), "fuzz",
                               &level))
        return 0;
    Sink sink;
    // A refused level is an outcome here: the target looks for crashes, hangs and leaks on
    // the way to it, and what was built before the refusal is removed below.
    (void)BuildLevel(level, sink);
    for (Object* object : sink.objects)
        ObjectManager::GetInstance()->RemoveObject(object);
    return 0;
}
