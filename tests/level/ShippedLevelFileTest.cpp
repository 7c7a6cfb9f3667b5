// The game's own levels and their solutions read through the level file reader with the
// shipped blueprints: no warning, every object made, the three heroes filed.
#include "animation/LuaLibAnimation.h"
#include "extensions/EmotionManager.h"
#include "extensions/ExtensionSetup.h"
#include "fxengine/FXManager.h"
#include "fxengine/LuaLibFX.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"
#include "level/LevelFile.h"
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"
#include "support/AliasFixture.h"
#include "support/TestSupport.h"
#include "util/Filepath.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using TestSupport::LogCapture;
namespace fs = std::filesystem;

// Keeps what the reader hands over; the heroes go to a real emotion manager.
struct ShippedLevelSink : LevelSink
{
    void OnLevelProperties(const LevelProperties&, LuaTable&) override {}
    void LoadHeroes(LuaTable& level) override
    {
        heroesFiled = heroes.Load(level) && heroes.HasAllHeroes();
    }
    void AddObject(Object* object) override { objects.push_back(object); }
    ObjectManager* GetBlueprints() override { return ObjectManager::GetInstance(); }
    ~ShippedLevelSink() override
    {
        heroes.DestroyObjects();
        for (Object* object : objects)
            ObjectManager::GetInstance()->RemoveObject(object);
    }
    EmotionManager heroes{ObjectManager::GetInstance()};
    bool heroesFiled = false;
    std::vector<Object*> objects;
};

class ShippedLevelFileTest : public TestSupport::AliasFixture
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        // DATA: as the game serves it, the common archive and the loose data folder together.
        UseGameDataCopy("shipped-level-files");
        Filepath::RegisterAlias("LEVELS", TestSupport::SourcePath(""));
        GuidPool::ResetAll();
        LuaLibManager::Create();
        InstallLuaLibAnimation();
        InstallLuaLibObject();
        InstallLuaLibFX();
        TextureManager::Create();
        SpriteManager::Create();
        ObjectManager::Create();
        ExtensionRegistry::Create();
        InstallGameplayExtensions();
        InitializeRegisterExtensionsModule();
        InitFXEngine(nullptr);
    }
    void TearDown() override
    {
        FXManager::Destroy();
        ExtensionRegistry::Destroy();
        UninstallGameplayExtensions();
        ObjectManager::Destroy();
        SpriteManager::Destroy();
        TextureManager::Destroy();
        LuaLibManager::Destroy();
        GuidPool::ResetAll();
    }

    // The level files of a source folder, as paths below LEVELS:.
    static std::vector<std::string> LevelsIn(const std::string& folder)
    {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(TestSupport::SourcePath(folder)))
            if (entry.path().extension() == ".vrk")
                files.push_back(folder + "/" + entry.path().filename().string());
        std::sort(files.begin(), files.end());
        return files;
    }
};
} // namespace

TEST_F(ShippedLevelFileTest, EveryLevelAndSolutionLoadsWithoutAWarning)
{
    std::vector<std::string> files = LevelsIn("data/loose/data/levels/game");
    ASSERT_GE(files.size(), 18u);
    const std::vector<std::string> solutions = LevelsIn("tests/data/solutions");
    ASSERT_EQ(files.size(), solutions.size());
    files.insert(files.end(), solutions.begin(), solutions.end());
    for (const std::string& file : files)
    {
        LogCapture log;
        ShippedLevelSink sink;
        EXPECT_TRUE(LoadLevelFile(Filepath::Path(("LEVELS:" + file).c_str()), sink)) << file;
        EXPECT_TRUE(sink.heroesFiled) << file;
        // Pieces, goal and three treats at least.
        EXPECT_GE(sink.objects.size(), 6u) << file;
        EXPECT_TRUE(log.lines.empty()) << file << ": " << log.lines.front();
    }
}
