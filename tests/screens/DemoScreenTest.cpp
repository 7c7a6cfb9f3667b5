// The screen viewer: the demo screen loads with every widget valid and nothing logged, and
// screen names are checked before they become paths.
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextPrinter.h"
#include "graphicsengine/TextureManager.h"
#include "gui/InputManager.h"
#include "gui/ModalExt.h"
#include "gui/ParentExt.h"
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/ObjectManager.h"
#include "screens/ScreenViewer.h"
#include "script/LuaLibManager.h"
#include "support/AliasFixture.h"
#include "support/TestSupport.h"
#include "util/Log.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
// Each test gets its own set of process-wide managers: SetUp builds them in dependency order and
// TearDown takes them down again, so no widget or texture carries over between tests.
class DemoScreenTest : public TestSupport::AliasFixture
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        SetDataFolder(TestSupport::SourcePath("data/data_common/"));
        GuidPool::ResetAll();
        LuaLibManager::Create();
        // Follows LuaLibManager::Create because the libraries are installed into that manager.
        InstallLuaLibObject();
        ObjectManager::Create();
        ExtensionRegistry::Create();
        InitializeRegisterExtensionsModule();
        TextureManager::Create();
        SpriteManager::Create();
        TextPrinter::Create();
        TextPrinter::GetInstance()->Load(GetFontListPath(false));
        InputManager::Create(ViewportRecord());
    }
    void TearDown() override
    {
        // The exact reverse of the order in SetUp, so a manager goes before those made ahead of
        // it.
        InputManager::Destroy();
        TextPrinter::Destroy();
        SpriteManager::Destroy();
        TextureManager::Destroy();
        ExtensionRegistry::Destroy();
        ObjectManager::Destroy();
        LuaLibManager::Destroy();
        GuidPool::ResetAll();
    }
};

TEST_F(DemoScreenTest, LoadsEveryExtensionWithoutAWarning)
{
    // Capturing starts before Create, so that warnings from loading are caught.
    TestSupport::LogCapture log;
    std::unique_ptr<ScreenViewer> viewer = ScreenViewer::Create("demo");
    ASSERT_NE(viewer, nullptr);
    for (const std::string& line : log.lines)
        EXPECT_EQ(line.find("Warning"), std::string::npos) << line;
    // Every extension type appears on some widget of the demo.
    bool seen[15] = {};
    // A std::function, because the lambda has to call itself by name to descend into child
    // widgets.
    std::function<void(const WidgetList&)> walk = [&](const WidgetList& list)
    {
        for (const auto& w : list)
        {
            // The type is the index, so it must stay below the array's 15 entries; entry 0 is not
            // checked.
            for (const auto& e : w->GetExtensions())
                seen[e->GetType()] = true;
            if (const ParentExt* p = w->GetExt<ParentExt>())
                walk(p->GetChildren());
        }
    };
    walk(viewer->GetScreen().GetRoots());
    for (int type = 1; type <= 14; ++type)
        EXPECT_TRUE(seen[type]) << "extension type " << type;
    ASSERT_NE(viewer->GetScreen().GetMessageBox(), nullptr);
    viewer->GetScreen().ShowMessage("hello");
    // Thirty steps of 1/60 s are half a second, after which the message must still be open.
    for (int i = 0; i < 30; ++i)
        viewer->Update(1.0f / 60.0f);
    EXPECT_TRUE(viewer->GetScreen().HasOpenModal());
}

TEST_F(DemoScreenTest, UnsafeOrMissingNamesShowNothing)
{
    for (const char* name : {"../settings", "/etc/passwd", "", "no_such_screen"})
    {
        // A fresh capture for each name, so a line logged for one cannot satisfy the check for the
        // next.
        TestSupport::LogCapture log;
        EXPECT_EQ(ScreenViewer::Create(name), nullptr) << name;
        EXPECT_FALSE(log.lines.empty()) << name;
    }
}
} // namespace
