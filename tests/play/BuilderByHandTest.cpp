// The Builder as a fresh player's hand meets it in First Steps: the new item's box drawn alone
// over the level, telling how it goes and going on Space; the hint that stays away once Play
// was refused; the glow of an item dragged from the toolbar, green over the level while it
// moves; and the win dialog drawn alone. Each view is saved under <build>/screens/by-hand/ for a
// person to look at.
#include "creator/Builder.h"
#include "creator/Creator.h"
#include "creator/ui/CreatorScreen.h"
#include "extensions/LevelEditorExtension.h"
#include "fxengine/FXBase.h"
#include "fxengine/FXConstants.h"
#include "fxengine/FXParticle.h"
#include "graphicsengine/TextEncoding.h"
#include "gui/GUIScreen.h"
#include "gui/ModalExt.h"
#include "gui/TextExt.h"
#include "gui/TooltipExt.h"
#include "gui/Widget.h"
#include "object/Object.h"
#include "play/ByHandFixture.h"
#include "progress/GameUtil.h"
#include "screens/NewItemDialog.h"
#include "screens/WinDialog.h"
#include "simulator/Simulator.h"
#include "util/StringPool.h"
#include "world/World.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace
{
using Play::ByHandFixture;

class BuilderByHand : public ByHandFixture
{
protected:
    // A story level in the Builder, from the puzzle map's point of view of a new player.
    Creator* Open(const std::string& hub, const std::string& level)
    {
        StartGame(hub, level);
        if (IsSkipped() || HasFatalFailure() || !OpenLevel(hub, level, GameUtil::LD_Game))
            return nullptr;
        return game->GetBuilder();
    }
    Creator* OpenFirstSteps() { return Open("Forest", "forest_01"); }
    // Waits for the new item's box to stand revealed with its panel in place.
    bool NewItemBoxUp(Creator& builder)
    {
        const NewItemDialog* box = builder.ModeAs<Builder>()->GetNewItemDialog();
        return box && game->RunUntil(
                          [&]
                          {
                              return builder.GetScreen().openModal == "NewItemDialog" &&
                                     box->IsRevealed() && box->GetSlide() == 0.0f;
                          },
                          kPasses);
    }
    // Sends the new item's box away by Space and the hint by a click on it.
    bool CloseDialogs(Creator& builder)
    {
        if (!NewItemBoxUp(builder))
            return false;
        game->Tap(SDL_SCANCODE_SPACE);
        GUIScreen* script = builder.Script().GetScreen();
        if (!game->RunUntil([&] { return Play::Shown(script, "TutorialHint").has_value(); },
                            kPasses))
            return false;
        game->RunUntil([&] { return !builder.GetScreen().GetGUI().IsFadeActive(); }, kPasses);
        game->Click(*Play::Shown(script, "TutorialHint"));
        return game->RunUntil([&] { return !Play::Shown(script, "TutorialHint"); }, kPasses);
    }
    // The frame as drawn, and again with every root of the Builder's screen that is not a
    // dialog hidden: how many pixels differ (0 when none of the Builder's own widgets is drawn).
    size_t PixelsOfTheBuildersWidgets(Creator& builder)
    {
        const gfx::RgbaPicture shown = game->Frame();
        std::vector<std::pair<Widget*, uint32_t>> hidden;
        for (const auto& root : builder.GetScreen().GetGUI().GetRoots())
            if (!root->GetExt<ModalExt>() && !root->IsHidden())
            {
                hidden.emplace_back(root.get(), root->GetFlags());
                root->AddFlags(WF_Hidden);
            }
        const gfx::RgbaPicture bare = game->Frame();
        for (const auto& [widget, flags] : hidden)
            widget->SetFlags(flags);
        EXPECT_FALSE(hidden.empty()) << "the Builder's screen shows no widget of its own";
        EXPECT_FALSE(shown.pixels.empty());
        EXPECT_EQ(shown.pixels.size(), bare.pixels.size());
        size_t differing = 0;
        for (size_t i = 0; i + 3 < std::min(shown.pixels.size(), bare.pixels.size()); i += 4)
            differing += !std::equal(&shown.pixels[i], &shown.pixels[i] + 3, &bare.pixels[i]);
        return differing;
    }
};

// The new item's box stands for the level: the level is not playable behind it and only the
// dialogs are drawn (no Menu, speed, Play or toolbar under its dimming). It says how it goes
// ("Click here to close", as the hint does) and goes on Space as on a click. The hint then comes;
// Play pressed with the item still in the toolbar is refused with a message, and once that
// message's OK is clicked the hint stays away.
TEST_F(BuilderByHand, TheNewItemBoxStandsAloneAndGoesOnSpaceAndTheHintAfterARefusedPlay)
{
    Creator* builder = OpenFirstSteps();
    if (!builder)
        return;
    ASSERT_TRUE(NewItemBoxUp(*builder)) << "the new item's box never came up whole";
    EXPECT_FALSE(builder->Play().IsPlayable());
    GUIScreen& gui = builder->GetScreen().GetGUI();
    ASSERT_TRUE(Play::Shown(&gui, "NewItemClose")) << "the box does not say how it goes";
    const TextExt* close = gui.FindWidget("NewItemClose")->GetExt<TextExt>();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetText(), gfx::Utf8ToUtf16(StringPool::GetInstance()->Resolve("$3199")));
    EXPECT_EQ(PixelsOfTheBuildersWidgets(*builder), 0u)
        << "the Builder's buttons or toolbar are drawn behind the new item's box";
    Shot("new_item_dialog");

    game->Tap(SDL_SCANCODE_SPACE);
    ASSERT_TRUE(game->RunUntil([&] { return !builder->GetScreen().HasOpenModal(); }, kPasses))
        << "Space did not send the box away";
    EXPECT_TRUE(builder->Play().IsPlayable());

    GUIScreen* script = builder->Script().GetScreen();
    ASSERT_TRUE(
        game->RunUntil([&] { return Play::Shown(script, "TutorialHint").has_value(); }, kPasses));
    game->RunUntil([&] { return !gui.IsFadeActive(); }, kPasses);
    EXPECT_GT(PixelsOfTheBuildersWidgets(*builder), 0u) << "a playable level shows its buttons";
    const auto play = Play::Shown(&gui, "PlayButton");
    ASSERT_TRUE(play);
    game->Click(*play);
    ASSERT_EQ(builder->GetScreen().messages.size(), 1u);
    EXPECT_EQ(builder->GetScreen().messages[0], "$01610");
    ASSERT_TRUE(
        game->RunUntil([&] { return Play::Shown(&gui, "MessageBoxOk").has_value(); }, kPasses));
    ASSERT_TRUE(game->RunUntil([&] { return Play::Resting(gui); }, kPasses));
    game->Click(*Play::Shown(&gui, "MessageBoxOk"));
    ASSERT_TRUE(game->RunUntil([&] { return !builder->GetScreen().HasOpenModal(); }, kPasses));
    for (int pass = 0; pass < 60; ++pass)
    {
        game->Pass();
        ASSERT_FALSE(Play::Shown(script, "TutorialHint")) << "the hint came back after the message";
    }
}

// An item dragged from the toolbar glows green over the level, on the interface's layer, on
// every frame while it moves, its glow on the item wherever it is; once let go in the level the
// glow goes back under it, white.
TEST_F(BuilderByHand, ADraggedItemGlowsGreenOverTheLevelWhileItMoves)
{
    Creator* builder = OpenFirstSteps();
    if (!builder)
        return;
    ASSERT_TRUE(CloseDialogs(*builder));
    const auto slot = Play::ToolbarSlot(*builder, "terrain_floor");
    ASSERT_TRUE(slot);
    const Vector2 to(520.0f, 360.0f);
    game->MoveTo(*slot);
    game->Press();
    game->Pass();
    ASSERT_NE(builder->Edits().GetCurrentAction(), nullptr) << "the press gave out nothing";
    Object* item = builder->Edits().GetCurrentAction()->GetObjects().front();
    const auto* editor = item->GetExtension<LevelEditorExtension>();
    ASSERT_NE(editor, nullptr);
    // The glow's one particle, as the frame about to be drawn has it.
    const auto glow = [&]() -> const FXParticle*
    {
        const FXBase* effect = editor->GetHighlightEffect().Get();
        return effect && effect->GetParticles().size() == 1 ? effect->GetParticles().front().get()
                                                            : nullptr;
    };
    constexpr int kSteps = 16;
    for (int i = 1; i <= kSteps; ++i)
    {
        SCOPED_TRACE("step " + std::to_string(i));
        const Vector2 at = *slot + (to - *slot) * (float(i) / kSteps);
        game->MoveTo(at);
        // A pass draws its frame first, then takes the input that moves the item: the frame
        // shows the item where it was before the pass, and its glow must be there too.
        const Vector2 drawnAt = item->GetPosition().ToFloats();
        game->Pass();
        if (i < 3)
            continue; // the glow comes with the drag's first frames
        const FXParticle* particle = glow();
        ASSERT_NE(particle, nullptr) << "no glow while dragged";
        EXPECT_EQ(particle->GetModulate(), Colour(100, 255, 100, 255));
        EXPECT_EQ(particle->GetLayer(), FXL_GUIForeground);
        EXPECT_NEAR(particle->GetPosition().x, drawnAt.x, 0.5f);
        EXPECT_NEAR(particle->GetPosition().y, drawnAt.y, 0.5f);
        if (i == kSteps / 2)
        {
            // A pass without motion: the picture saved is drawn after the pass, and shows the
            // item and its glow where the frame of a resting hand would.
            game->Pass();
            Shot("dragged_item_glow");
        }
    }
    game->Release();
    game->Passes(20);
    ASSERT_EQ(builder->Edits().GetCurrentAction(), nullptr);
    const FXParticle* particle = glow();
    ASSERT_NE(particle, nullptr) << "a placed item glows while the level is built";
    EXPECT_EQ(particle->GetModulate(), Colour(255, 255, 255, 255));
    EXPECT_EQ(particle->GetLayer(), FXL_Background);
}

// A level object's tooltip stands over the level's own widgets: in Float Up the hint panel
// hangs beside the wall, and the wall's tooltip, asked for by the cursor resting on the wall,
// is drawn whole over the panel's edge, not under it.
TEST_F(BuilderByHand, AnItemsTooltipStandsOverTheHint)
{
    Creator* builder = Open("Peaks", "peaks_10");
    if (!builder)
        return;
    ASSERT_TRUE(NewItemBoxUp(*builder));
    game->Tap(SDL_SCANCODE_SPACE);
    GUIScreen* script = builder->Script().GetScreen();
    ASSERT_NE(script, nullptr);
    ASSERT_TRUE(
        game->RunUntil([&] { return Play::Shown(script, "TutorialHint").has_value(); }, kPasses));
    game->RunUntil([&] { return !builder->GetScreen().GetGUI().IsFadeActive(); }, kPasses);
    // The upper wall, where the cursor finds it and no other piece.
    Object* wall = nullptr;
    Vector2 at;
    for (Object* object : builder->GetSimulator().GetCurrentObjects())
        if (object->GetName() == "terrain_wall" && object->GetPosition().y < Fixed(400))
            wall = object;
    ASSERT_NE(wall, nullptr);
    for (int dy = -60; dy <= 60 && !at.x; dy += 4)
    {
        const Vector2F point = wall->GetPosition() + Vector2F(Fixed(0), Fixed(dy));
        if (builder->GetSimulator().PickObjectAt(point) == wall)
            at = point.ToFloats();
    }
    ASSERT_NE(at.x, 0.0f) << "the cursor finds the wall nowhere";
    game->MoveTo(at);
    TooltipExt* tooltip = builder->GetTooltip().GetWidget();
    ASSERT_NE(tooltip, nullptr);
    ASSERT_TRUE(game->RunUntil(
        [&] { return builder->GetTooltip().GetTarget() == wall && tooltip->GetTimer() == 0.0f; },
        kPasses))
        << "no tooltip for the wall: target "
        << (builder->GetTooltip().GetTarget() ? builder->GetTooltip().GetTarget()->GetName()
                                              : "none")
        << ", timer " << tooltip->GetTimer();
    Shot("tooltip_over_hint");

    // Where the tooltip's frame and the hint panel overlap, the tooltip shows: the frame drawn
    // with it differs there from the frame drawn without it (the panel's picture is opaque; a
    // tooltip under it would change nothing).
    Vector2 low, high, tip;
    tooltip->GetFrameRect(wall->GetPosition().ToFloats(), &low, &high, &tip);
    Widget* hint = script->FindWidget("TutorialHint");
    const Vector2 centre = hint->GetScreenPosition();
    low = Vector2(std::max(low.x, centre.x + hint->GetHitTopLeft().x),
                  std::max(low.y, centre.y + hint->GetHitTopLeft().y));
    high = Vector2(std::min(high.x, centre.x + hint->GetHitBottomRight().x),
                   std::min(high.y, centre.y + hint->GetHitBottomRight().y));
    ASSERT_TRUE(low.x + 4.0f < high.x && low.y + 4.0f < high.y)
        << "the wall's tooltip does not reach the hint panel";
    const gfx::RgbaPicture shown = game->Frame();
    Widget* frame = tooltip->GetTipWidget();
    const uint32_t flags = frame->GetFlags();
    frame->AddFlags(WF_Hidden);
    const gfx::RgbaPicture bare = game->Frame();
    frame->SetFlags(flags);
    ASSERT_FALSE(shown.pixels.empty());
    ASSERT_EQ(shown.pixels.size(), bare.pixels.size());
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    game->WindowPixel(low, x0, y0);
    game->WindowPixel(high, x1, y1);
    size_t differing = 0, compared = 0;
    for (int y = y0 + 1; y < y1 - 1; ++y)
        for (int x = x0 + 1; x < x1 - 1; ++x, ++compared)
        {
            const size_t i = (size_t(y) * size_t(shown.width) + size_t(x)) * 4;
            differing += !std::equal(&shown.pixels[i], &shown.pixels[i] + 3, &bare.pixels[i]);
        }
    EXPECT_GT(differing, compared / 2) << "the wall's tooltip shows on " << differing << " of "
                                       << compared << " pixels where it meets the hint panel";
}

// The win dialog stands for the level too: nothing of the Builder's own widgets is drawn under
// it.
TEST_F(BuilderByHand, TheWinDialogStandsAloneOverTheLevel)
{
    StartGame("Forest", "forest_01");
    if (IsSkipped() || HasFatalFailure())
        return;
    PlayIt();
    Creator* builder = game->GetBuilder();
    ASSERT_NE(builder, nullptr);
    ASSERT_TRUE(builder->ModeAs<Builder>()->IsWinDialogOpen());
    WinDialog* win = builder->ModeAs<Builder>()->GetWinDialog();
    GUIScreen& gui = builder->GetScreen().GetGUI();
    // A new player's first win pays for an item: its dialog comes over the win's and goes on OK.
    const auto waited = [&]
    {
        if (Play::Shown(&gui, "UnlockOk") && Play::Resting(gui) &&
            gui.GetTopModal() == gui.FindWidget("UnlockItemDialog"))
            game->Click(*Play::Shown(&gui, "UnlockOk"));
        return !win->IsOpening() && win->GetStage() == 0 &&
               gui.GetTopModal() == gui.FindWidget("WinDialog");
    };
    ASSERT_TRUE(game->RunUntil(waited, kPasses))
        << "stage " << win->GetStage() << ", on top " << builder->GetScreen().openModal << " "
        << (builder->GetScreen().GetGUI().GetTopModal()
                ? builder->GetScreen().GetGUI().GetTopModal()->GetName()
                : "none");
    EXPECT_FALSE(builder->Play().IsPlayable());
    EXPECT_EQ(PixelsOfTheBuildersWidgets(*builder), 0u)
        << "the Builder's buttons or toolbar are drawn behind the win dialog";
    Shot("win_dialog");
}
} // namespace
