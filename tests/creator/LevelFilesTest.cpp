// The Creator's level files over the real objects: a saved level reads back as it was saved, and
// a level that cannot be read, or is refused, leaves nothing in play and says why.
#include "creator/LevelFiles.h"

#include "creator/Builder.h"
#include "creator/Creator.h"
#include "creator/LevelEditor.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "progress/GameUtil.h"
#include "simulator/Simulator.h"
#include "support/CreatorServicesScope.h"
#include "support/LevelFolderTest.h"
#include "support/ScreenTestSupport.h"
#include "support/TestSupport.h"
#include "util/Filepath.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using TestSupport::LogCapture;
using TestSupport::ObjectEntry;
using TestSupport::ObjectNames;

class LevelFilesTest : public TestSupport::LevelFolderTest<ScreenTest::HubGameState>
{
protected:
    LevelFilesTest() : LevelFolderTest("level-files-") {}
    void SetUp() override
    {
        LevelFolderTest::SetUp();
        Blueprint("crate");
        Blueprint("ball");
        Blueprint("locked", "locked = true");
        Blueprint("hero", "main_character = true");
    }
};

TEST_F(LevelFilesTest, SavedLevelSkipsHiddenAndRemovedObjectsAndReloadsInOrder)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    Simulator* simulator = TestSupport::LevelSimulator();
    ObjectManager* objects = ObjectManager::GetInstance();
    const char* order[] = {"crate", "ball", "crate", "hero", "ball"};
    std::vector<Object*> made;
    for (int i = 0; i < 5; ++i)
    {
        Object* object = objects->CreateObject(order[i]);
        object->ForcePosition(Vector2F(Fixed(10 * i), Fixed(i)));
        simulator->AddObject(object);
        made.push_back(object);
    }
    simulator->MergePendingObjects();
    ASSERT_TRUE(simulator->SetBackgroundPicture("forest_sky"));
    made[1]->SetVisibility(false);
    simulator->QueueRemoveObject(made[2]);
    made[4]->SetFlipped(true);

    LevelFiles& files = editor.Files();
    ASSERT_TRUE(files.SaveLevel("CLOUD:custom levels/saved.vrk", L"Saved ]] level", nullptr));
    std::ifstream in(m_dir + "cloud/custom levels/saved.vrk", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.rfind("Level = ", 0), 0u) << "no graphics engine: no preview head";

    ASSERT_TRUE(files.LoadLevel(Filepath::Path("Saved", "saved.vrk"), GameUtil::LD_User));
    const std::vector<Object*> loaded = simulator->GetCurrentObjects();
    EXPECT_EQ(ObjectNames(loaded), (std::vector<std::string>{"crate", "hero", "ball"}));
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[1]->GetPosition(), Vector2F(Fixed(30), Fixed(3)));
    EXPECT_TRUE(loaded[2]->GetFlipped());
    EXPECT_EQ(simulator->GetBackgroundPicture(), "forest_sky");
    EXPECT_EQ(simulator->GetTheme(), 1);
    EXPECT_TRUE(files.GetLevelFile().IsIdentical(Filepath::Path("Saved", "saved.vrk")));
    EXPECT_EQ(files.GetLevelName(), "Saved");
    EXPECT_EQ(files.GetFolderKind(), GameUtil::LD_User);
}

// The level's writer writes whole-number keys by position, in the order Lua's `next` gives
// them: under the keys 1, 2, 3 ... that order is the keys' own, so the objects written are
// numbered so. Numbered by their places in the level's list instead, the objects kept beside
// others left out (hidden here) would be keyed 1, 3, 5 ..., which `next` gives as 1, 11, 7, 3,
// 9, 5, and the level would come back reordered.
TEST_F(LevelFilesTest, ObjectsLeftOutOfASaveLeaveTheOthersInTheirOrder)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    Simulator* simulator = TestSupport::LevelSimulator();
    std::vector<int> kept;
    for (int i = 0; i < 12; ++i)
    {
        Object* object = ObjectManager::GetInstance()->CreateObject("crate");
        object->ForcePosition(Vector2F(Fixed(10 * i), Fixed(0)));
        simulator->AddObject(object);
        if (i % 2)
            object->SetVisibility(false);
        else
            kept.push_back(10 * i);
    }
    simulator->MergePendingObjects();
    ASSERT_TRUE(editor.Files().SaveLevel("CLOUD:custom levels/sparse.vrk", L"Sparse", nullptr));
    ASSERT_TRUE(
        editor.Files().LoadLevel(Filepath::Path("Sparse", "sparse.vrk"), GameUtil::LD_User));
    std::vector<int> xs;
    for (const Object* object : simulator->GetCurrentObjects())
        xs.push_back(object->GetPosition().x.ToInt());
    EXPECT_EQ(xs, kept);
}

TEST_F(LevelFilesTest, ALevelThatDoesNotReadIsForgotten)
{
    WriteFile("cloud/custom levels/old.vrk",
              "Level = { Version = 999, Properties = {}, Objects = {} }");
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    LogCapture log;
    EXPECT_FALSE(editor.Files().LoadLevel(Filepath::Path("Old", "old.vrk"), GameUtil::LD_User));
    EXPECT_TRUE(log.Contains("Wrong version!"));
    EXPECT_TRUE(editor.Files().GetLevelFile().IsEmpty());
    EXPECT_FALSE(
        editor.Files().LoadLevel(Filepath::Path("Bad", "../../escape.vrk"), GameUtil::LD_User));
}

// A refused level does not open: the reason is kept for the player and nothing of the level
// stays in play. A level file named with capitals opens under the name the folder lists.
TEST_F(LevelFilesTest, RefusedLevelsDoNotOpenAndCapitalisedFilesDo)
{
    WriteFile("cloud/custom levels/four.vrk",
              "Level = { Version = 1000, Properties = {}, Objects = {" +
                  ObjectEntry(1, "crate", 50) +
                  "}, EmotionManager = { Objects = { a = { blueprint = 'hero' }, "
                  "b = { blueprint = 'hero' }, c = { blueprint = 'hero' }, "
                  "d = { blueprint = 'hero' } }, emotionenum = 0 } }");
    WriteFile("cloud/custom levels/bomb.vrk",
              "Level = { Version = 1000, Properties = {}, Objects = {} } "
              "for i = 1, 25000 do Level.Objects[i] = { blueprint = 'crate' } end");
    WriteFile("cloud/custom levels/Upper.vrk", "Level = { Version = 1000, Properties = {}, "
                                               "Objects = {" +
                                                   ObjectEntry(1, "locked", 50) + "} }");
    Creator builder(TestSupport::LevelContext(), Builder::Maker(true));
    LevelFiles& files = builder.Files();
    Simulator* simulator = TestSupport::LevelSimulator();
    LogCapture log;
    const std::pair<const char*, const char*> refused[] = {
        {"four.vrk", "more than three heroes"},
        {"bomb.vrk", "too many objects (25000; at most 400)"},
        {"missing.vrk", "it is missing"},
    };
    for (const auto& [file, reason] : refused)
    {
        EXPECT_FALSE(files.LoadLevel(Filepath::Path("Level", file), GameUtil::LD_User)) << file;
        EXPECT_EQ(files.GetRefusal(), reason);
        EXPECT_TRUE(simulator->GetCurrentObjects().empty()) << file;
        EXPECT_TRUE(files.GetLevelFile().IsEmpty()) << file;
    }
    ASSERT_TRUE(files.LoadLevel(Filepath::Path("upper", "Upper.vrk"), GameUtil::LD_User));
    EXPECT_EQ(simulator->GetCurrentObjects().size(), 1u);
    EXPECT_TRUE(files.GetRefusal().empty());
}
} // namespace
