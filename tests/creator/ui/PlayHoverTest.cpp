// The hover of a run on its own, over a stand-in for the Creator: the clickable under the cursor
// lights up once (one sound, not one per motion), a press keeps it and shows the click effect,
// at most three of them live, and the light goes with the cursor; a level script lights every
// clickable of the level at once.
#include "creator/ui/PlayHover.h"

#include "creator/ui/PartFixture.h"
#include "extensions/ClickableExtension.h"
#include "fxengine/FXBase.h"
#include "fxengine/FXManager.h"
#include "gui/InputEvent.h"
#include "object/Object.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// What the hover asks of the Creator, answered by the test.
struct StandInHoverHost : PlayHover::Host
{
    Object* ObjectUnderCursor() const override { return under; }
    Vector2 GetCursor() const override { return cursor; }
    std::vector<Object*> LevelObjects() const override { return objects; }

    Object* under = nullptr;
    Vector2 cursor;
    std::vector<Object*> objects;
};

class PlayHoverTest : public CreatorUi::PartFixture
{
protected:
    static InputEvent Event(int type, int button = 0)
    {
        InputEvent e;
        e.Clear();
        e.type = type;
        e.button = button;
        return e;
    }
    // Effects not yet ended (an ended one is erased at the effects' next walk).
    static size_t AliveEffects()
    {
        const auto& live = FXManager::GetInstance()->GetLiveEffects();
        return size_t(std::count_if(live.begin(), live.end(),
                                    [](const auto& effect) { return effect->IsAlive(); }));
    }
    size_t HoverSounds() const
    {
        return size_t(std::count(sound->played.begin(), sound->played.end(),
                                 std::string("vrik2/GUI/mouseOver")));
    }
};

TEST_F(PlayHoverTest, TheClickableUnderTheCursorLightsUpAndPressesShowAtMostThreeClickEffects)
{
    TestSupport::EffectsScope effects;
    ASSERT_TRUE(effects.ok);
    Object* door = Add("trapdoor", 600, 580);
    ASSERT_NE(door, nullptr);
    ClickableExtension* clickable = door->GetExtension<ClickableExtension>();
    ASSERT_NE(clickable, nullptr);
    StandInHoverHost host;
    host.cursor = Vector2(600.0f, 580.0f);
    host.under = door;
    PlayHover hover(host);

    hover.OnMouseEvent(Event(IET_Motion));
    hover.OnMouseEvent(Event(IET_Motion));
    EXPECT_EQ(hover.GetHoveredObject(), door);
    EXPECT_TRUE(clickable->IsHovered());
    EXPECT_EQ(HoverSounds(), 1u) << "the cursor resting on it lights it once";

    const size_t alive = AliveEffects();
    for (int i = 0; i < PlayHover::kMaxClickEffects + 2; ++i)
        hover.OnMouseEvent(Event(IET_ButtonDown, 1));
    EXPECT_EQ(AliveEffects(), alive + size_t(PlayHover::kMaxClickEffects))
        << "a new click effect ends the oldest";
    EXPECT_EQ(hover.GetHoveredObject(), door) << "a press keeps the hover";
    hover.OnMouseEvent(Event(IET_ButtonUp, 1));
    EXPECT_TRUE(clickable->IsHovered()) << "the release lights it again";

    // The cursor leaves for empty space: the light goes, and so does the hover.
    host.under = nullptr;
    hover.OnMouseEvent(Event(IET_Motion));
    EXPECT_EQ(hover.GetHoveredObject(), nullptr);
    EXPECT_FALSE(clickable->IsHovered());
    // Back on it, then a dialog opens: Clear lets go in the same way.
    host.under = door;
    hover.OnMouseEvent(Event(IET_Motion));
    ASSERT_TRUE(clickable->IsHovered());
    hover.Clear();
    EXPECT_EQ(hover.GetHoveredObject(), nullptr);
    EXPECT_FALSE(clickable->IsHovered());
}

TEST_F(PlayHoverTest, ALevelScriptShowsAndHidesEveryClickablesHighlight)
{
    Object* first = Add("trapdoor", 300, 580);
    Object* second = Add("trapdoor", 700, 580);
    ASSERT_TRUE(first && second);
    StandInHoverHost host;
    host.objects = {first, second};
    PlayHover hover(host);
    for (bool show : {false, true})
    {
        hover.ShowClickables(show);
        for (const Object* door : host.objects)
            EXPECT_EQ(door->GetExtension<ClickableExtension>()->IsShowingHighlightEffect(), show);
    }
}
} // namespace
