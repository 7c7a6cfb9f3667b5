// The screen tour's fixture: the window, the game's data and services, and the look at a frame.
#include "support/ScreenTour.h"

#include "animation/LuaLibAnimation.h"
#include "creator/Creator.h"
#include "creator/ui/CreatorScreen.h"
#include "extensions/LuaLibExtensions.h"
#include "fxengine/FXManager.h"
#include "fxengine/LuaLibFX.h"
#include "graphicsengine/GLFunctions.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/Image.h"
#include "graphicsengine/ImageWriter.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"
#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "gui/ParentExt.h"
#include "gui/SpriteExt.h"
#include "gui/TextExt.h"
#include "gui/Widget.h"
#include "object/LuaLibObject.h"
#include "object/ObjectManager.h"
#include "simulator/LevelRenderer.h"
#include "simulator/LuaLibGame.h"
#include "simulator/Simulator.h"
#include "support/SimulatorTestSupport.h"
#include "util/MessageRouter.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace ScreenTour
{
namespace
{
namespace fs = std::filesystem;

const Rect kScreen = {0.0f, 0.0f, float(kScreenW), float(kScreenH)};
// How far inside the ends of a button's picture a click must still take it.
constexpr float kClickInset = 8.0f;

std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c == u'\n' ? ' ' : c < 0x80 ? char(c) : '?';
    return out;
}

// Whether a text's drop shadow is about as dark as the text: drawn a little apart under it, it
// reads as the text twice.
bool ShadowDoublesText(const TextExt& text)
{
    if (!(text.GetStyle() & TextExt::TS_DropShadow) || text.GetDropShadowColour().a == 0)
        return false;
    const auto lightness = [](const Colour& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
    return std::abs(lightness(text.GetColour()) - lightness(text.GetDropShadowColour())) < 96.0f;
}

// The faults of one widget tree: a picture or text off the screen, a text wider than the
// picture it sits on (its own widget's, else the nearest parent's that draws one), a text whose
// shadow doubles it, a button that takes no click near the ends of its picture (only on its
// label, say).
void CollectLayoutFaults(const Widget* widget, const std::optional<Rect>& box,
                         std::vector<std::string>& faults)
{
    if (widget->IsHidden())
        return;
    const std::optional<Rect> picture = PictureRect(widget);
    if (picture && !Inside(*picture, kScreen))
        faults.push_back(widget->GetName() + ": picture " + Describe(*picture) + " off the screen");
    if (const std::optional<Rect> face = picture ? picture : ScreenTest::AnimationRect(widget);
        face && widget->GetExt<ButtonExt>())
    {
        const float y = (face->top + face->bottom) / 2.0f;
        for (const float x : {face->left + kClickInset, face->right - kClickInset})
            if (!widget->HitTest(Vector2(x, y)))
                faults.push_back(widget->GetName() + ": a click on its picture " + Describe(*face) +
                                 " at (" + std::to_string(int(x)) + ", " + std::to_string(int(y)) +
                                 ") misses it");
    }
    const std::optional<Rect> around = picture ? picture : box;
    if (const TextExt* text = widget->GetExt<TextExt>(); text && !text->GetText().empty())
    {
        const Rect r = TextRect(widget, *text);
        const std::string what =
            widget->GetName() + ": text \"" + Utf8(text->GetText()) + "\" " + Describe(r);
        if (!Inside(r, kScreen))
            faults.push_back(what + " off the screen");
        else if (around && !Inside(r, *around))
            faults.push_back(what + " wider than its box " + Describe(*around));
        if (ShadowDoublesText(*text))
            faults.push_back(what + " drawn twice: its drop shadow is as dark as it is");
    }
    if (const ParentExt* parent = widget->GetExt<ParentExt>())
        for (const auto& child : parent->GetChildren())
            CollectLayoutFaults(child.get(), around, faults);
}

} // namespace

std::string TourProblems(const std::vector<std::string>& lines,
                         const std::vector<std::string>& expected)
{
    std::string text;
    for (const std::string& line : lines)
    {
        if (line.find("Warning") == std::string::npos && line.find("rror") == std::string::npos)
            continue;
        const bool known =
            std::any_of(expected.begin(), expected.end(),
                        [&](const std::string& e) { return line.find(e) != std::string::npos; });
        if (!known)
            text += line;
    }
    return text;
}

void TourFixture::SetUp()
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY: run under xvfb-run";
    SetUpScreens("data_game");
    // DATA: serves every pack, as the game's folder does.
    ServeShippedData({"data_title", "data_fe"});
    ASSERT_FALSE(HasFatalFailure());
    // The game's build gives its levels the preview heads the tiles show; the source levels have
    // none, so the tour shows the built ones where the game folder has been made.
    const fs::path built = fs::path(VRIK_GAME_DIR) / "data/levels/game";
    if (fs::exists(built / "forest_01.vrk"))
    {
        fs::remove(fs::path(scratch) / "levels/game");
        fs::create_directory_symlink(built, fs::path(scratch) / "levels/game");
    }
    SimulatorTest::OpenTestWindow(kScreenW, kScreenH);
    m_window = true;
    ASSERT_NE(nullptr, IGraphicsEngine::GetInstance());
    // The messages the objects send each other, as the game's modules make them (the level's
    // physics world comes with the level).
    m_ownRouter = MessageRouter::GetInstance() == nullptr;
    if (m_ownRouter)
        MessageRouter::Create();
    // The effects, made before the level, which shows them as the game's does.
    InitFXEngine(nullptr);
    m_effects = true;
    // The services and the level, whose objects' scripts cast over its terrain as in the game.
    m_services.emplace(&state);
    // The effects' and the game's script libraries, as in the game: object and level scripts
    // call both.
    InstallLuaLibAnimation();
    InstallLuaLibFX();
    InstallLuaLibGame();
    InstallLuaLibExtensions();
    // The drawing order, which also orders the objects' updates in a run (data tables are read
    // only from regular files: a copy, not the link).
    const std::string order = scratch + "/data/drawingorder.lua";
    fs::remove(order);
    fs::copy_file(TestSupport::SourcePath("data/loose/data/drawingorder.lua"), order);
    ASSERT_TRUE(ObjectManager::GetInstance()->LoadDrawingOrder("DATA:DrawingOrder.lua"));
    shots = fs::path(VRIK_BINARY_DIR) / "screens";
    fs::create_directories(shots);
}
void TourFixture::TearDown()
{
    m_services.reset();
    if (m_effects)
        FXManager::Destroy();
    if (m_ownRouter)
        MessageRouter::Destroy();
    if (m_window)
        SimulatorTest::CloseTestWindow();
    if (aliases)
        ScreenFixture::TearDown();
}

void TourFixture::Look(const std::string& name, const std::function<void()>& draw,
                       std::initializer_list<GUIScreen*> screens, bool save)
{
    SCOPED_TRACE(name);
    IGraphicsEngine& engine = *IGraphicsEngine::GetInstance();
    const uint64_t before = Image::GetFallbackBindCount();
    engine.SetRenderCallback([&] { draw(); });
    engine.RenderFrame();
    const std::vector<uint8_t> frame = engine.ReadWindowPixels();
    engine.SetRenderCallback(nullptr);
    ASSERT_EQ(frame.size(), size_t(kScreenW) * kScreenH * 4) << name << ": the window's size";
    EXPECT_EQ(Image::GetFallbackBindCount(), before)
        << name << ": the missing-picture stand-in was drawn";
    std::vector<std::string> faults;
    for (GUIScreen* screen : screens)
        for (const auto& root : screen->GetRoots())
            CollectLayoutFaults(root.get(), std::nullopt, faults);
    for (const std::string& fault : faults)
        ADD_FAILURE() << name << ": " << fault;
    if (!save)
        return;
    gfx::RgbaPicture picture;
    picture.width = kScreenW;
    picture.height = kScreenH;
    picture.pixels.resize(frame.size());
    const size_t row = size_t(kScreenW) * 4;
    for (int y = 0; y < kScreenH; ++y)
        std::copy_n(&frame[size_t(kScreenH - 1 - y) * row], row, &picture.pixels[y * row]);
    const std::vector<uint8_t> png = gfx::EncodePng(picture);
    std::ofstream(shots / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

std::function<void()> TourFixture::Draw(Creator& builder)
{
    return [&builder]
    {
        LevelRenderer(builder.GetSimulator()).Render(1.0f);
        CreatorScreen& screen = builder.GetScreen();
        screen.RenderLevelPass(1, 1.0f);
        if (FXManager* effects = FXManager::GetInstance())
            effects->Render(FXL_GUIBackground, 1.0f);
        screen.RenderGUI();
        screen.RenderLevelPass(2, 1.0f);
        if (FXManager* effects = FXManager::GetInstance())
            effects->Render(FXL_GUIForeground, 1.0f);
    };
}

void TourFixture::Use(Creator& builder)
{
    target = [&builder](const InputEvent& e)
    {
        builder.HandleInput(e);
        return true;
    };
    tick = [&builder](float dt)
    {
        builder.UpdateGUI(dt);
        FXManager::GetInstance()->UpdateWhilePaused(dt);
    };
}
} // namespace ScreenTour
