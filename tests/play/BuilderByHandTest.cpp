// The Builder as a fresh player's hand meets it in First Steps: the new item's box drawn alone
// over the level, telling how it goes and going on Space; the hint that stays away once Play
// was refused; the glow of an item dragged from the toolbar, green over the level while it
// moves; and the win dialog drawn alone. Each view is saved under <build>/screens/by-hand/ for a
// person to look at.
#include "creator/Builder.h"
#include "creator/ui/CreatorScreen.h"
#include "extensions/LevelEditorExtension.h"
#include "fxengine/FXBase.h"
#include "fxengine/FXConstants.h"
#include "fxengine/FXParticle.h"
#include "graphicsengine/TextEncoding.h"
#include "gui/GUIScreen.h"
#include "gui/ModalExt.h"
#include "gui/TextExt.h"
#include "gui/Widget.h"
#include "object/Object.h"
#include "play/ByHandFixture.h"
#include "progress/GameUtil.h"
#include "screens/NewItemDialog.h"
#include "screens/WinDialog.h"
#include "util/StringPool.h"
#include "world/World.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace
{
using Play::ByHandFixture;
using Play::Shown;

constexpr int kBuilderPasses = 600;

class BuilderByHand : public ByHandFixture
{
protected:
    // First Steps in the Builder, from the puzzle map's point of view of a new player.
    Builder* OpenFirstSteps()
    {
        StartGame("Forest", "forest_01");
        if (IsSkipped() || HasFatalFailure())
            return nullptr;
        World& world = game->GetWorld();
        world.SetCurrentHub("Forest");
        world.RequestLevel(Filepath::Path("forest_01", "forest_01.vrk"), GameUtil::LD_Game);
        EXPECT_TRUE(game->Settle());
        Builder* builder = game->GetBuilder();
        EXPECT_NE(builder, nullptr) << "the level did not open in the Builder";
        return builder;
    }
    // Waits for the new item's box to stand revealed with its panel in place.
    bool NewItemBoxUp(Builder& builder)
    {
        const NewItemDialog* box = builder.GetNewItemDialog();
        return box && game->RunUntil(
                          [&]
                          {
                              return builder.GetScreen().openModal == "NewItemDialog" &&
                                     box->IsRevealed() && box->GetSlide() == 0.0f;
                          },
                          kBuilderPasses);
    }
    void Tap(SDL_Scancode key)
    {
        game->KeyDown(key);
        game->Pass();
        game->KeyUp(key);
        game->Pass();
    }
    // Sends the new item's box away by Space and the hint by a click on it.
    bool CloseDialogs(Builder& builder)
    {
        if (!NewItemBoxUp(builder))
            return false;
        Tap(SDL_SCANCODE_SPACE);
        GUIScreen* script = builder.GetLevelScriptScreen();
        if (!game->RunUntil([&] { return Shown(script, "TutorialHint").has_value(); }, kBuilderPasses))
            return false;
        game->RunUntil([&] { return !builder.GetScreen().GetGUI().IsFadeActive(); }, kBuilderPasses);
        game->Click(*Shown(script, "TutorialHint"));
        return game->RunUntil([&] { return !Shown(script, "TutorialHint"); }, kBuilderPasses);
    }
    // The frame as drawn, and again with every root of the Builder's screen that is not a
    // dialog hidden: how many pixels differ (0 when none of the Builder's own widgets is drawn).
    size_t PixelsOfTheBuildersWidgets(Builder& builder)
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
    // The dialog on top has come to rest (its buttons take clicks).
    static bool Resting(GUIScreen& gui)
    {
        Widget* top = gui.GetTopModal();
        const ModalExt* modal = top ? top->GetExt<ModalExt>() : nullptr;
        return modal && modal->IsOpen() && !modal->IsOpening();
    }
    void Shot(const std::string& name)
    {
        const std::string folder = std::string(VRIK_BINARY_DIR) + "/screens/by-hand";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(game->Screenshot(folder + "/" + name + ".png")) << name;
    }
};

// The new item's box stands for the level: the level is not playable behind it and only the
// dialogs are drawn (no Menu, speed, Play or toolbar under its dimming). It says how it goes
// ("Click here to close", as the hint does) and goes on Space as on a click. The hint then comes;
// Play pressed with the item still in the toolbar is refused with a message, and once that
// message's OK is clicked the hint stays away.
TEST_F(BuilderByHand, TheNewItemBoxStandsAloneAndGoesOnSpaceAndTheHintAfterARefusedPlay)
{
    Builder* builder = OpenFirstSteps();
    if (!builder)
        return;
    ASSERT_TRUE(NewItemBoxUp(*builder)) << "the new item's box never came up whole";
    EXPECT_FALSE(builder->IsPlayable());
    GUIScreen& gui = builder->GetScreen().GetGUI();
    ASSERT_TRUE(Shown(&gui, "NewItemClose")) << "the box does not say how it goes";
    const TextExt* close = gui.FindWidget("NewItemClose")->GetExt<TextExt>();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetText(), gfx::Utf8ToUtf16(StringPool::GetInstance()->Resolve("$3199")));
    EXPECT_EQ(PixelsOfTheBuildersWidgets(*builder), 0u)
        << "the Builder's buttons or toolbar are drawn behind the new item's box";
    Shot("new_item_dialog");

    Tap(SDL_SCANCODE_SPACE);
    ASSERT_TRUE(game->RunUntil([&] { return !builder->GetScreen().HasOpenModal(); }, kBuilderPasses))
        << "Space did not send the box away";
    EXPECT_TRUE(builder->IsPlayable());

    GUIScreen* script = builder->GetLevelScriptScreen();
    ASSERT_TRUE(game->RunUntil([&] { return Shown(script, "TutorialHint").has_value(); }, kBuilderPasses));
    game->RunUntil([&] { return !gui.IsFadeActive(); }, kBuilderPasses);
    EXPECT_GT(PixelsOfTheBuildersWidgets(*builder), 0u) << "a playable level shows its buttons";
    const auto play = Shown(&gui, "PlayButton");
    ASSERT_TRUE(play);
    game->Click(*play);
    ASSERT_EQ(builder->GetScreen().messages.size(), 1u);
    EXPECT_EQ(builder->GetScreen().messages[0], "$01610");
    ASSERT_TRUE(game->RunUntil([&] { return Shown(&gui, "MessageBoxOk").has_value(); }, kBuilderPasses));
    ASSERT_TRUE(game->RunUntil([&] { return Resting(gui); }, kBuilderPasses));
    game->Click(*Shown(&gui, "MessageBoxOk"));
    ASSERT_TRUE(game->RunUntil([&] { return !builder->GetScreen().HasOpenModal(); }, kBuilderPasses));
    for (int pass = 0; pass < 60; ++pass)
    {
        game->Pass();
        ASSERT_FALSE(Shown(script, "TutorialHint")) << "the hint came back after the message";
    }
}

// An item dragged from the toolbar glows green over the level, on the interface's layer, on
// every frame while it moves, its glow on the item wherever it is; once let go in the level the
// glow goes back under it, white.
TEST_F(BuilderByHand, ADraggedItemGlowsGreenOverTheLevelWhileItMoves)
{
    Builder* builder = OpenFirstSteps();
    if (!builder)
        return;
    ASSERT_TRUE(CloseDialogs(*builder));
    const auto slot = Play::ToolbarSlot(*builder, "terrain_floor");
    ASSERT_TRUE(slot);
    const Vector2 to(520.0f, 360.0f);
    game->MoveTo(*slot);
    game->Press();
    game->Pass();
    ASSERT_NE(builder->GetCurrentAction(), nullptr) << "the press gave out nothing";
    Object* item = builder->GetCurrentAction()->GetObjects().front();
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
    for (int pass = 0; pass < 20; ++pass)
        game->Pass();
    ASSERT_EQ(builder->GetCurrentAction(), nullptr);
    const FXParticle* particle = glow();
    ASSERT_NE(particle, nullptr) << "a placed item glows while the level is built";
    EXPECT_EQ(particle->GetModulate(), Colour(255, 255, 255, 255));
    EXPECT_EQ(particle->GetLayer(), FXL_Background);
}

// The win dialog stands for the level too: nothing of the Builder's own widgets is drawn under
// it.
TEST_F(BuilderByHand, TheWinDialogStandsAloneOverTheLevel)
{
    StartGame("Forest", "forest_01");
    if (IsSkipped() || HasFatalFailure())
        return;
    PlayIt();
    Builder* builder = game->GetBuilder();
    ASSERT_NE(builder, nullptr);
    ASSERT_TRUE(builder->IsWinDialogOpen());
    WinDialog* win = builder->GetWinDialog();
    GUIScreen& gui = builder->GetScreen().GetGUI();
    // A new player's first win pays for an item: its dialog comes over the win's and goes on OK.
    const auto waited = [&]
    {
        if (Shown(&gui, "UnlockOk") && Resting(gui) &&
            gui.GetTopModal() == gui.FindWidget("UnlockItemDialog"))
            game->Click(*Shown(&gui, "UnlockOk"));
        return !win->IsOpening() && win->GetStage() == 0 &&
               gui.GetTopModal() == gui.FindWidget("WinDialog");
    };
    ASSERT_TRUE(game->RunUntil(waited, kBuilderPasses))
        << "stage " << win->GetStage() << ", on top " << builder->GetScreen().openModal << " "
        << (builder->GetScreen().GetGUI().GetTopModal()
                ? builder->GetScreen().GetGUI().GetTopModal()->GetName()
                : "none");
    EXPECT_FALSE(builder->IsPlayable());
    EXPECT_EQ(PixelsOfTheBuildersWidgets(*builder), 0u)
        << "the Builder's buttons or toolbar are drawn behind the win dialog";
    Shot("win_dialog");
}
} // namespace
