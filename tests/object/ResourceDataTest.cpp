// The drawing order and the extension default files are data: they run in the data sandbox.
#include "ObjectTestSupport.h"
#include "object/ExtensionRegistry.h"
#include "object/ObjectManager.h"

#include <fstream>

using namespace ObjectTest;

namespace
{
using ResourceDataTest = ObjectFixture;

// Each would hang start-up or reach past the data it describes if it ran as a script.
const char* const kHostileTexts[] = {
    "while true do end",
    "table.insert({}, -2147483647, 1)",
    "for w in string.gfind(string.rep('a', 100000), 'a*') do end",
};

TEST_F(ResourceDataTest, HostileDrawingOrderEndsInAnError)
{
    ObjectManager* manager = ObjectManager::GetInstance();
    for (const char* hostile : kHostileTexts)
    {
        std::ofstream(m_dataDir + "drawingorder.lua") << "DrawingOrder = { { name = 'box' } }\n"
                                                      << hostile << "\n";
        LogCapture log;
        EXPECT_FALSE(manager->LoadDrawingOrder("DATA:DrawingOrder.lua")) << hostile;
        EXPECT_FALSE(manager->HasDrawingOrder("box")) << hostile;
        EXPECT_TRUE(log.Contains("drawingorder.lua")) << hostile;
    }
}

TEST_F(ResourceDataTest, HostileExtensionDefaultsKeepThePrototypesOwnValues)
{
    for (const char* hostile : kHostileTexts)
    {
        WriteExtensionDefaults("Walker", std::string("Walker = { a = 5 }\n") + hostile + "\n");
        LogCapture log;
        RegisterRecording("Walker", 9, false);
        const auto* prototype = dynamic_cast<const RecordingExtension*>(
            ExtensionRegistry::GetInstance()->FindPrototype("Walker"));
        ASSERT_NE(nullptr, prototype) << hostile;
        EXPECT_EQ(1, prototype->a) << hostile;
        EXPECT_TRUE(log.Contains("Walker does not have a default file!")) << hostile;
    }
    // Plain data still configures it.
    WriteExtensionDefaults("Walker", "Walker = { a = 5, b = 6 }\n");
    RegisterRecording("Walker", 9, false);
    const auto* prototype = dynamic_cast<const RecordingExtension*>(
        ExtensionRegistry::GetInstance()->FindPrototype("Walker"));
    ASSERT_NE(nullptr, prototype);
    EXPECT_EQ(5, prototype->a);
    EXPECT_EQ(6, prototype->b);
}
} // namespace
