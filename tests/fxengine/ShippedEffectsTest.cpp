// The game's effect files: every name the engine and the game spawn exists, loads, runs free
// and attached, and leaves no particle behind.
#include "FXTestSupport.h"
#include "object/Object.h"
#include "util/Filepath.h"
#include "util/RepoBrowser.h"

#include <filesystem>

using namespace FXTest;

namespace
{
// Runs every effect file of the source tree, and a fixed list of names, through one life: spawned
// free and on an object, stepped, stepped while paused, drawn on each layer and stopped. Problems
// that raise no exception are looked for in the captured log, and the manager must hold no live
// effect at the end. The second test restarts the effect manager over the packed archive and
// compares what it preloaded with the files on disk.
const char* const kSpawnedNames[] = {
    "world/x",
    "world/move_ghost",
    "world/item_highlight",
    "world/clickable_highlight",
    "world/clickable_pointer",
    "World/puff",
    "World/toolbar_return",
    "World/hint",
    "world/screen_shake",
    "world/screen_shine",
    "world/bigpuff",
    "world/item_rotate",
    "world/item_locked",
    "World/click",
    "platform/platform_debris",
    "highlight",
    "Spiral/ball",
    "Spiral/box",
    "vrik/change_emotion_happy",
    "vrik/change_emotion_scared",
    "vrik/change_emotion_angry",
    "Vrik/emotion_happy",
    "Vrik/emotion_scared",
    "Vrik/emotion_angry",
    "new_item/new_item_badge",
    "new_item/spark_shower",
};

class ShippedEffectsTest : public FXFixture
{
protected:
    void SetUp() override
    {
        FXFixture::SetUp();
        // The base set-up has to run first, since MakeObject belongs to the fixture. This one
        // object carries the attached effect of every name in turn.
        m_owner = MakeObject(200, 200);
        Filepath::RegisterAlias("DATA", TestSupport::SourcePath("data/data_common/"));
    }
    Object* m_owner = nullptr;
};
} // namespace

TEST_F(ShippedEffectsTest, EveryEffectFileRunsFreeAndAttached)
{
    std::vector<std::string> names(std::begin(kSpawnedNames), std::end(kSpawnedNames));
    const std::filesystem::path root = TestSupport::SourcePath("data/data_common/effects");
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.path().extension() == ".lua")
        {
            // Turns a path into the form effects are spawned by: world/x.lua under the root
            // becomes world/x. Listed names come up a second time this way, which does no harm.
            names.push_back(entry.path().lexically_relative(root).replace_extension().string());
            ++files;
        }
    // Keeps the test from passing on an empty or nearly empty folder.
    EXPECT_GE(files, std::size(kSpawnedNames));
    // The capture starts before the first spawn so that messages written while loading are caught
    // too.
    LogCapture log;
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        FXHandle free;
        ASSERT_NO_THROW(free = Spawn(name, Vector2(300, 300)));
        FXHandle attached = SpawnOn(name, m_owner);
        EXPECT_TRUE(free.IsValid());
        SetSimulating(true);
        Steps(5);
        SetSimulating(false);
        PausedSteps(5);
        for (int layer = 0; layer < 6; ++layer)
            Manager().Render(layer, 0.5f);
        // A short effect may run out during these ten steps. That is accepted only if its life is
        // really used up.
        EXPECT_TRUE(free.IsValid() || free.Get()->GetLifeLeft() <= 0.0f);
        free.SetParticleAnim("DATA:effects/glow.anim");
        free.Stop(true);
        attached.Stop(false);
    }
    EXPECT_FALSE(log.Contains("bad fade type"));
    EXPECT_FALSE(log.Contains("does not exist"));
    // Effects stopped with true may still be fading, so all are ended before the count is taken.
    Manager().StopAllEffects();
    EXPECT_EQ(Manager().GetLiveCount(), 0u);
}

TEST_F(ShippedEffectsTest, ThePackedArchivePreloadsEveryEffectFile)
{
    const std::string archive = std::string(VRIK_BINARY_DIR) + "/game/data_common.zelp";
    if (!std::filesystem::exists(archive))
        GTEST_SKIP() << "the game folder is not built";
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             TestSupport::SourcePath("data/data_common/effects")))
        files += entry.path().extension() == ".lua" ? 1 : 0;
    ASSERT_TRUE(RepoBrowser::Create());
    ASSERT_TRUE(RepoBrowser::GetInstance()->LoadArchive(archive.c_str()));
    // The manager is started again after the archive is loaded, because preloading happens at its
    // start. The count is read before any spawn, so an effect loaded on demand cannot hide a
    // missing one.
    FXManager::Destroy();
    InitFXEngine(&m_sound);
    EXPECT_EQ(Manager().GetCachedCount(), files);
    // The list above spells this name World/hint. Both spellings must reach the same cached entry,
    // so the count may not grow.
    EXPECT_TRUE(Spawn("World/Hint").IsValid());
    EXPECT_EQ(Manager().GetCachedCount(), files);
    FXManager::Destroy();
    RepoBrowser::Destroy();
    // Leaves a running manager without the archive, as the fixture had set it up.
    InitFXEngine(&m_sound);
}
