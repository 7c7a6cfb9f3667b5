// The puzzle map in a player's hand: the main menu's Start, then a hub of the hub list chosen by
// a click on its button.
#include "gui/GUIScreen.h"
#include "gui/TextExt.h"
#include "gui/Widget.h"
#include "play/GameFixture.h"
#include "play/LevelByHand.h"
#include "screens/PuzzleMap.h"
#include "support/ScreenTestSupport.h"
#include "world/World.h"

#include <gtest/gtest.h>

namespace
{
class PuzzleMapByHand : public Play::GameFixture
{
protected:
    // The hub list has slid in and faded in: its buttons take clicks.
    bool HubListAtRest()
    {
        PuzzleMap* map = game->GetWorld().GetPuzzleMap();
        return game->RunUntil(
            [&]
            {
                return map->GetHubList().IsOpen() && !map->GetHubList().IsOpening() &&
                       !map->GetScreen().IsFadeActive();
            },
            kPasses);
    }
};

// Each hub's button takes a click anywhere on its picture: near the picture's left end, well
// away from the hub's name, the click opens the hub's level map.
TEST_F(PuzzleMapByHand, AHubButtonTakesAClickOnItsWholePicture)
{
    if (!StartGame())
        return;
    GUIScreen* list = EnterPuzzleMap("StartButton");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(HubListAtRest()) << "the hub list never came";
    Shot("map_hub_list");
    World& world = game->GetWorld();
    for (const std::string hub : {"Forest", "Bonus"})
    {
        SCOPED_TRACE(hub);
        const Widget* button = list->FindWidget(hub + "Button");
        ASSERT_NE(button, nullptr);
        const std::optional<ScreenTest::Rect> picture = ScreenTest::AnimationRect(button);
        ASSERT_TRUE(picture);
        const ScreenTest::Rect label = ScreenTest::TextRect(button, *button->GetExt<TextExt>());
        const Vector2 at(picture->left + 10.0f, (picture->top + picture->bottom) / 2.0f);
        ASSERT_LT(at.x, label.left - 10.0f) << "the point is on the hub's name";
        game->Click(at);
        ASSERT_TRUE(
            game->RunUntil([&] { return world.GetPuzzleMap()->GetLevelMap().IsOpen(); }, kPasses))
            << "a click on the picture of " << hub << "'s button did not open the hub";
        EXPECT_EQ(world.GetCurrentHub(), hub);
        // Back to the hub list for the next.
        ClickWhenShown(*list, "LevelMapBackButton");
        ASSERT_TRUE(HubListAtRest()) << "Back did not bring the hub list";
    }
}
} // namespace
