// The game's own object blueprints, extension defaults and drawing order load cleanly.
#include "ObjectTestSupport.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"
#include "object/ExtensionRegistry.h"
#include "object/ExtensionType.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "support/TestSupport.h"
#include "util/Filepath.h"

#include <filesystem>

using namespace ObjectTest;

namespace
{
class ShippedDataTest : public ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        // The game serves DATA: from the common archive and the loose data folder; lay both
        // out in one folder as the game would see them.
        const std::string dir = TestSupport::MakeScratchDir("shipped-data");
        const auto options = std::filesystem::copy_options::recursive |
                             std::filesystem::copy_options::overwrite_existing;
        std::filesystem::copy(std::string(VRIK_SOURCE_DIR) + "/data/data_common", dir, options);
        std::filesystem::copy(std::string(VRIK_SOURCE_DIR) + "/data/loose/data", dir, options);
        Filepath::RegisterAlias("DATA", dir);
        // Blueprints with pictures build their frames through the image managers.
        TextureManager::Create();
        SpriteManager::Create();
    }
    void TearDown() override
    {
        ObjectFixture::TearDown();
        SpriteManager::Destroy();
        TextureManager::Destroy();
    }
};
} // namespace

TEST_F(ShippedDataTest, EveryExtensionHasAValidDefaultFile)
{
    LogCapture log;
    InitializeRegisterExtensionsModule();
    EXPECT_FALSE(log.Contains("does not have a default file")) << log.lines.front();
    EXPECT_FALSE(log.Contains("is not a valid extension file"));
}

TEST_F(ShippedDataTest, BlueprintsLoadWithTheirFlagsAndExtensions)
{
    InitializeRegisterExtensionsModule();
    struct Case
    {
        const char* name;
        int flags;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"box", OF_DoesNotAnimate | OF_NoScriptUpdate, {ET_Position, ET_LevelEditor, ET_Physics}},
        // The ball's script listens for its bounces every update.
        {"ball", OF_DoesNotAnimate, {ET_Rolling, ET_Position, ET_LevelEditor, ET_Physics}},
        {"platform",
         OF_DoesNotMove | OF_DoesNotAnimate | OF_NoScriptUpdate | OF_SkipExtensionUpdates,
         {ET_Platform, ET_Position, ET_LevelEditor, ET_Physics}},
        {"terrain",
         OF_DoesNotMove | OF_DoesNotAnimate | OF_NoScriptUpdate | OF_SkipExtensionUpdates,
         {ET_Position, ET_LevelEditor}},
    };
    LogCapture log;
    for (const Case& c : cases)
    {
        Object* object = ObjectManager::GetInstance()->CreateObject(c.name);
        ASSERT_NE(nullptr, object) << c.name;
        EXPECT_EQ(c.flags, object->GetFlags()) << c.name;
        EXPECT_EQ(c.order, object->GetUpdateOrder()) << c.name;
        ObjectManager::GetInstance()->RemoveObject(object);
    }
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(ShippedDataTest, DrawingOrderNamesTheBlueprints)
{
    ObjectManager* manager = ObjectManager::GetInstance();
    ASSERT_TRUE(manager->LoadDrawingOrder("DATA:DrawingOrder.lua"));
    int previous = 0;
    for (const char* name : {"terrain", "platform", "box", "ball"})
    {
        EXPECT_TRUE(manager->HasDrawingOrder(name)) << name;
        EXPECT_GT(manager->GetDrawingOrder(std::string(name)), previous) << name;
        previous = manager->GetDrawingOrder(std::string(name));
    }
}

// The running level collects each object's script garbage a small step at a time, at moments
// that differ between a run and its replay; a script that could see the collector (weak tables,
// finalizers, the memory count) could play differently. No shipped script names those means.
TEST(ShippedScriptsTest, NoScriptCanSeeTheCollector)
{
    const char* const kWatched[] = {"collectgarbage", "gcinfo", "newproxy", "__mode", "__gc"};
    int scripts = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(VRIK_SOURCE_DIR) + "/data"))
    {
        if (!entry.is_regular_file() || entry.path().extension() != ".lua")
            continue;
        ++scripts;
        const std::string text = TestSupport::ReadFileBytes(entry.path().string());
        for (const char* word : kWatched)
            EXPECT_EQ(std::string::npos, text.find(word)) << entry.path() << " names " << word;
    }
    EXPECT_GT(scripts, 40);
}
