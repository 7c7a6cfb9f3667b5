// The level map's tiles under the cursor, as the window shows them: the hand's motion goes through
// SDL's queue, the input manager and the game's frame loop, frames are presented in part (only the
// rectangles that changed are copied to the window), and the picture is read back from the X
// server. A tile grows under the cursor and the name of a player's own level takes its hover
// colour; both go again when the cursor leaves.
#include "graphicsengine/GLGraphicsEngine.h"
#include "gui/GUIScreen.h"
#include "gui/TextExt.h"
#include "gui/Widget.h"
#include "play/GameSession.h"
#include "play/PresentedPicture.h"
#include "screens/LevelMapDialog.h"
#include "screens/MainMenu.h"
#include "screens/PuzzleMap.h"
#include "screens/ScreenHelpers.h"
#include "support/TestSupport.h"
#include "util/FileIO.h"
#include "util/Filepath.h"
#include "world/World.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace
{
using Play::GameSession;

// A rectangle of window pixels, x0 <= x < x1, top row first.
struct Box
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Holds(int x, int y) const { return x0 <= x && x < x1 && y0 <= y && y < y1; }
};

// How two pictures of the window differ.
struct Difference
{
    int pixels = 0;  // pixels that differ
    int outside = 0; // of which outside the box
};

Difference Compare(const gfx::RgbaPicture& a, const gfx::RgbaPicture& b, const Box& box)
{
    Difference d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
        {
            const size_t i = (size_t(y) * size_t(a.width) + size_t(x)) * 4;
            if (!std::equal(&a.pixels[i], &a.pixels[i] + 3, &b.pixels[i]))
            {
                ++d.pixels;
                d.outside += !box.Holds(x, y);
            }
        }
    return d;
}

class LevelMapHover : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY: run under xvfb-run";
        if (std::getenv("GALLIUM_NOOP"))
            GTEST_SKIP() << "Mesa's no-op driver draws nothing to compare";
        game.emplace(TestSupport::MakeScratchDir("level-map-hover") + "/save",
                     std::initializer_list<const char*>{"-nometrics"});
        ASSERT_TRUE(game->Settle()) << "the main menu never came";
        engine = dynamic_cast<GLGraphicsEngine*>(IGraphicsEngine::GetInstance());
        ASSERT_NE(engine, nullptr);
        if (!engine->IsDrawingInTheWindow())
            GTEST_SKIP() << "this display presents no rectangles of a frame on their own";
    }
    void TearDown() override { game.reset(); }

    World& GetWorld() const { return game->GetWorld(); }

    // The hand clicks the named widget of the screen once it takes input (a screen fades in).
    void ClickOn(GUIScreen& screen, const std::string& name)
    {
        Widget* widget = nullptr;
        ASSERT_TRUE(game->RunUntil(
            [&]
            {
                widget = screen.FindWidget(name);
                return widget && !widget->IsHidden() && !screen.IsFadeActive();
            },
            300))
            << name << " never took input";
        game->Click(widget->GetScreenPosition());
    }

    // Opens the level map of the main menu's button `entry` ("StartButton" and then the hub's
    // button, or "EditorButton"), through the hand.
    void OpenLevelMap(const char* entry, const char* hub)
    {
        ASSERT_NE(GetWorld().GetMainMenu(), nullptr);
        ClickOn(GetWorld().GetMainMenu()->GetScreen(), entry);
        ASSERT_TRUE(game->RunUntil(
            [&]
            {
                return GetWorld().GetState() == World::kPuzzleMap &&
                       GetWorld().GetPendingTransition() == World::kNoTransition;
            },
            600))
            << entry << " opened no puzzle map";
        if (hub)
            ClickOn(GetWorld().GetPuzzleMap()->GetScreen(), std::string(hub) + "Button");
    }

    // The level's tile once the level map shows it and takes input.
    Widget* Tile(const std::string& level)
    {
        PuzzleMap* map = GetWorld().GetPuzzleMap();
        Widget* tile = nullptr;
        game->RunUntil(
            [&]
            {
                tile = map ? map->GetLevelMap().FindLevelItem(level) : nullptr;
                return tile && !tile->IsHidden() && !map->GetScreen().IsFadeActive();
            },
            300);
        return tile;
    }

    // The hand moves to a point and rests there until a hover's growth has ended and the
    // frames are presented; then the window's picture.
    gfx::RgbaPicture RestAt(const Vector2& at)
    {
        game->MoveTo(at);
        for (int i = 0; i < 15; ++i)
            game->Pass();
        gfx::RgbaPicture picture;
        EXPECT_TRUE(Play::ReadPresentedPicture(engine->GetWindow(), picture));
        return picture;
    }

    // The window pixels a widget's hit rectangle covers, grown by `margin` virtual units.
    Box WindowBox(const Widget& widget, float margin) const
    {
        const Vector2 at = widget.GetScreenPosition();
        Box box;
        game->WindowPixel(Vector2(at.x + widget.GetHitTopLeft().x - margin,
                                  at.y + widget.GetHitTopLeft().y - margin),
                          box.x0, box.y0);
        game->WindowPixel(Vector2(at.x + widget.GetHitBottomRight().x + margin,
                                  at.y + widget.GetHitBottomRight().y + margin),
                          box.x1, box.y1);
        return box;
    }

    void SavePicture(const gfx::RgbaPicture& picture, const std::string& name) const
    {
        const std::string folder = std::string(VRIK_BINARY_DIR) + "/screens";
        std::filesystem::create_directories(folder);
        const std::vector<uint8_t> png = gfx::EncodePng(picture);
        std::ofstream(folder + "/" + name + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }

    std::optional<GameSession> game;
    GLGraphicsEngine* engine = nullptr;
};

// A point of the level map where the cursor is over nothing: between the second row of tiles
// and the Back button.
const Vector2 kClear(512.0f, 660.0f);

TEST_F(LevelMapHover, ATileUnderTheCursorGrowsInTheWindowAndShrinksWhenItLeaves)
{
    OpenLevelMap("StartButton", "Forest");
    Widget* tile = Tile("forest_01");
    ASSERT_NE(tile, nullptr) << "the Forest's level map shows no first tile";

    const gfx::RgbaPicture rest = RestAt(kClear);
    const IGraphicsEngine::FrameCounts before = engine->GetFrameCounts();
    const gfx::RgbaPicture hovered = RestAt(tile->GetScreenPosition());
    const IGraphicsEngine::FrameCounts after = engine->GetFrameCounts();
    SavePicture(hovered, "level_map_tile_hovered");
    EXPECT_GT(after.partial, before.partial) << "no frame was presented in part";
    EXPECT_EQ(after.whole, before.whole) << "the hover was presented by a whole frame";

    // The card grows by a twentieth each way: its picture changes all round its edge, and
    // nothing changes beyond the grown card.
    const Difference grown = Compare(rest, hovered, WindowBox(*tile, 12.0f));
    EXPECT_GT(grown.pixels, 1000) << "the window shows the tile as it was";
    EXPECT_EQ(grown.outside, 0) << "pixels changed away from the tile";

    const gfx::RgbaPicture left = RestAt(kClear);
    EXPECT_EQ(Compare(rest, left, Box{}).pixels, 0) << "the tile stayed grown in the window";

    // Over the left part of the next tile, only that one grows: nothing of the first tile (its
    // picture included) reaches under the cursor there.
    Widget* next = Tile("forest_02");
    ASSERT_NE(next, nullptr);
    const Vector2 at = next->GetScreenPosition();
    const gfx::RgbaPicture beside = RestAt(Vector2(at.x + next->GetHitTopLeft().x + 10.0f, at.y));
    const Difference other = Compare(rest, beside, WindowBox(*next, 12.0f));
    EXPECT_GT(other.pixels, 1000) << "the tile under the cursor did not grow";
    EXPECT_EQ(other.outside, 0) << "another tile changed";
}

TEST_F(LevelMapHover, TheNameOfAPlayersLevelTakesItsHoverColourInTheWindow)
{
    const std::string text = "Level = { Version = 1000, Name = \"Mine\", Objects = {} }";
    Util::FileHandle file = Util::FileOpen(Filepath::Path("CLOUD:Custom Levels/mine.vrk"), "wb");
    Util::FileWrite(text.data(), text.size(), file);
    ASSERT_TRUE(Util::FileClose(file));
    OpenLevelMap("EditorButton", nullptr);
    Widget* tile = Tile("mine");
    ASSERT_NE(tile, nullptr) << "the player's level has no tile";
    Widget* name = FindNamedChild(tile, "Name");
    ASSERT_NE(name, nullptr);
    const Colour hover = name->GetExt<TextExt>()->GetHoverColour();
    ASSERT_NE(hover, name->GetExt<TextExt>()->GetColour()) << "the name has no hover colour";

    const gfx::RgbaPicture rest = RestAt(kClear);
    const gfx::RgbaPicture hovered = RestAt(name->GetScreenPosition());
    SavePicture(hovered, "level_map_name_hovered");
    // The letters' pixels in the hover colour, within the name's line.
    const Box line = WindowBox(*name, 0.0f);
    const auto inHoverColour = [&](const gfx::RgbaPicture& picture)
    {
        int count = 0;
        for (int y = line.y0; y < line.y1; ++y)
            for (int x = line.x0; x < line.x1; ++x)
            {
                const uint8_t* p = &picture.pixels[(size_t(y) * size_t(picture.width) + x) * 4];
                count += std::abs(p[0] - hover.r) < 12 && std::abs(p[1] - hover.g) < 12 &&
                         std::abs(p[2] - hover.b) < 12;
            }
        return count;
    };
    EXPECT_EQ(inHoverColour(rest), 0);
    EXPECT_GT(inHoverColour(hovered), 20) << "the name is not drawn in its hover colour";
    EXPECT_EQ(Compare(rest, hovered, WindowBox(*tile, 12.0f)).outside, 0)
        << "pixels changed away from the tile";

    const gfx::RgbaPicture left = RestAt(kClear);
    EXPECT_EQ(inHoverColour(left), 0) << "the name kept its hover colour";
}
} // namespace
