// The title screen on its real screen file, driven by clicks: one request per fade, the hubs
// of Editor and Workshop, the wheels, the rope, the music fade-in and the options dialog.
#include "screens/MainMenu.h"

#include "animation/Animation.h"
#include "graphicsengine/Sprite.h"
#include "gui/AnimExt.h"
#include "gui/ModalExt.h"
#include "gui/ParentExt.h"
#include "gui/TextExt.h"
#include "screens/ScreenHelpers.h"
#include "script/GlobalSettings.h"
#include "support/ScreenTestSupport.h"
#include "util/CommandLine.h"
#include "util/FileIO.h"
#include "util/Random.h"
#include "web/Metrics.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace
{
using ScreenTest::ScreenFixture;

std::u16string TextOf(Widget* widget)
{
    TextExt* text = widget->GetExt<TextExt>();
    return text ? text->GetText() : std::u16string();
}

class MainMenuTest : public ScreenFixture
{
protected:
    void SetUp() override
    {
        SetUpScreens("data_title");
        menu = std::make_unique<MainMenu>();
        target = [this](const InputEvent& e) { return menu->HandleInput(e); };
        tick = [this](float dt) { menu->Update(dt); };
        menu->OnEnter();
        Tick(1.0f / 62.0f, 20); // the fade in ends
    }
    void TearDown() override
    {
        menu.reset();
        ScreenFixture::TearDown();
    }
    Widget* Find(const char* name) { return menu->GetScreen().FindWidget(name); }
    // The settings and the metrics service as the game makes them, then the options dialog.
    void OpenOptionsWithMetrics()
    {
        GlobalSettings::Create(0, 0);
        CreateMetricsInstance();
        Metrics::GetInstance()->ApplySettings(*GlobalSettings::GetInstance());
        OpenOptions();
    }
    // Opens the options dialog with a click on its button and waits for it.
    void OpenOptions()
    {
        ClickWidget(Find("OptionsButton"));
        Tick(1.0f / 62.0f, 30);
        ASSERT_TRUE(menu->GetOptions().IsOpen());
    }
    // The settings file as the dialog's switches left it.
    std::string SettingsText() const
    {
        std::ifstream file(scratch + "/appdata/settings.ini");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::unique_ptr<MainMenu> menu;
};

TEST_F(MainMenuTest, EachButtonRequestsItsScreenOnceAfterTheFade)
{
    struct Case
    {
        const char* button;
        const char* request;
        const char* hub;
    };
    const Case cases[] = {
        {"StartButton", "puzzle map (none)", ""},
        {"EditorButton", "puzzle map LevelEditor", "LevelEditor"},
        {"WorkshopButton", "puzzle map Workshop", "Workshop"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        flow.requests.clear();
        flow.hub.clear();
        menu->OnEnter();
        Tick(1.0f / 62.0f, 20);
        ClickWidget(Find(c.button));
        EXPECT_TRUE(flow.requests.empty()) << "nothing before the fade has ended";
        ClickWidget(Find(c.button)); // a second press during the fade
        Tick(1.0f / 62.0f, 30);
        ASSERT_EQ(flow.requests.size(), 1u);
        EXPECT_EQ(flow.requests[0], c.request);
        EXPECT_EQ(flow.hub, c.hub);
    }
}

TEST_F(MainMenuTest, WheelsTurnAndWrapAtTheirSliceAngle)
{
    struct Case
    {
        float delta, slice;
        int ticks;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 10, 0.0f},  // stands still
        {0.3f, 1.0f, 3, 0.9f},   // before the wrap
        {0.3f, 1.0f, 4, 0.2f},   // 1.2 wraps to 0.2
        {-0.3f, 1.0f, 4, -0.2f}, // the other way, wrapping at -slice
    };
    for (const Case& c : cases)
    {
        MainMenu::RotationParams p;
        p.rotate_delta = c.delta;
        p.slice_angle = c.slice;
        ProxyWidget none;
        for (int i = 0; i < c.ticks; ++i)
            MainMenu::StepRotation(p, none);
        EXPECT_NEAR(p.angle, c.expected, 1e-5f) << c.delta << " x " << c.ticks;
    }
    // The screen file gives both wheels.
    EXPECT_GT(menu->GetGroundRotation().slice_angle, 0.0f);
    EXPECT_LT(menu->GetLightRotation().rotate_delta, 0.0f);
}

TEST_F(MainMenuTest, RopeRowsKeepTheArtsRowsAndClampTheFrame)
{
    struct Case
    {
        int frame;
        float x, y, degrees;
    };
    const Case cases[] = {
        {0, 0.0f, 0.0f, 30.0f},         {6, 5.425f, -10.0f, 30.26f},
        {11, 18.25f, -33.575f, 31.17f}, {17, 27.55f, -102.1f, 38.25f},
        {27, 41.2f, -110.975f, 40.01f}, {33, 31.075f, -85.725f, 37.78f},
        {39, 0.65f, -10.0f, 31.48f},    {40, 0.65f, -10.0f, 31.48f},
        {500, 0.65f, -10.0f, 31.48f},   {-3, 0.0f, 0.0f, 30.0f},
    };
    for (const Case& c : cases)
    {
        const MainMenu::RopeRow row = MainMenu::GetRopeRow(c.frame);
        EXPECT_FLOAT_EQ(row.x, c.x) << c.frame;
        EXPECT_FLOAT_EQ(row.y, c.y) << c.frame;
        EXPECT_FLOAT_EQ(row.degrees, c.degrees) << c.frame;
    }
    // The authored rows lie between their neighbours: the rope rises, then falls.
    EXPECT_LT(MainMenu::GetRopeRow(20).y, MainMenu::GetRopeRow(11).y);
}

// The title screen's rope is there (placed from the cake) and follows the cake's hop.
// The wheel of light turns behind the title, centred on it: its beams light the title from
// behind rather than sweeping across it.
TEST_F(MainMenuTest, TheLightTurnsAroundTheTitle)
{
    const Widget* light = Find("MainMenuLight");
    const Widget* title = Find("MainMenuTitle");
    ASSERT_NE(light, nullptr);
    ASSERT_NE(title, nullptr);
    // Both are placed by their centres: the wheel turns about its place, the title's text is
    // centred on its place.
    EXPECT_NEAR(light->GetScreenPosition().x, title->GetScreenPosition().x, 8.0f);
    EXPECT_NEAR(light->GetScreenPosition().y, title->GetScreenPosition().y, 8.0f);
}

// Each slice of the wheel of light holds the two beams that lie on its line, and is drawn over
// its beams' texels only, not its whole turned quad.
TEST_F(MainMenuTest, TheLightsSlicesAreDrawnOverTheirBeamsOnly)
{
    Widget* light = Find("MainMenuLight");
    ASSERT_NE(light, nullptr);
    const ParentExt* parent = light->GetExt<ParentExt>();
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->GetChildren().size(), 4u);
    EXPECT_NEAR(menu->GetLightRotation().slice_angle, 3.14159265f / 4.0f, 1e-5f);
    for (const std::unique_ptr<Widget>& slice : parent->GetChildren())
    {
        const AnimExt* anim = slice->GetExt<AnimExt>();
        ASSERT_NE(anim, nullptr);
        ASSERT_NE(anim->GetAnimation(), nullptr);
        const SpritePtr sprite = anim->GetAnimation()->GetCurrentSprite();
        ASSERT_TRUE(sprite && sprite->GetTexture());
        const TextureMeshPtr mesh = sprite->GetTexture()->GetMesh();
        ASSERT_TRUE(mesh && mesh->Translucent());
        EXPECT_GT(mesh->Translucent()->Count(), 6) << "fitted to the beams, not the quad";
    }
}

// Both wheels turn on every tick: each slice k of a wheel faces the wheel's angle + offset +
// k * slice after each tick.
TEST_F(MainMenuTest, BothWheelsTurnTheirSlicesEveryTick)
{
    struct Wheel
    {
        const char* name;
        const MainMenu::RotationParams& params;
    };
    const Wheel wheels[] = {{"MainMenuLight", menu->GetLightRotation()},
                            {"Ground", menu->GetGroundRotation()}};
    for (const Wheel& w : wheels)
    {
        SCOPED_TRACE(w.name);
        Widget* group = Find(w.name);
        ASSERT_NE(group, nullptr);
        const ParentExt* parent = group->GetExt<ParentExt>();
        ASSERT_TRUE(parent && parent->GetChildren().size() >= 4u);
        const AnimExt* first = parent->GetChildren().front()->GetExt<AnimExt>();
        ASSERT_NE(first, nullptr);
        for (int i = 0; i < 8; ++i)
        {
            const float angle = w.params.angle;
            const Vector2 facing = first->GetFacing();
            Tick(1.0f / 62.0f);
            EXPECT_NE(w.params.angle, angle) << "tick " << i;
            EXPECT_FALSE(first->GetFacing().x == facing.x && first->GetFacing().y == facing.y)
                << "the slices turned in tick " << i;
            int k = 0;
            for (const std::unique_ptr<Widget>& slice : parent->GetChildren())
            {
                const float a =
                    w.params.angle + w.params.rotate_offset + float(k++) * w.params.slice_angle;
                const AnimExt* anim = slice->GetExt<AnimExt>();
                ASSERT_NE(anim, nullptr);
                EXPECT_NEAR(anim->GetFacing().x, std::cos(a), 1e-5f) << "tick " << i;
                EXPECT_NEAR(anim->GetFacing().y, std::sin(a), 1e-5f) << "tick " << i;
            }
        }
    }
}

// The rope is placed from the cake's frame before the screen's update moves the cake on, and
// the cake hops at its own pace (twelve pictures a second), whatever tick that falls on.
TEST_F(MainMenuTest, TheRopeIsPlacedFromTheCakesFrameBeforeTheScreensUpdate)
{
    Widget* rope = Find("Rope");
    Widget* cake = Find("Cake");
    ASSERT_NE(rope, nullptr) << "the title screen has a rope";
    ASSERT_NE(cake, nullptr);
    const AnimExt* ropeAnim = rope->GetExt<AnimExt>();
    const AnimExt* cakeAnim = cake->GetExt<AnimExt>();
    ASSERT_NE(ropeAnim, nullptr);
    ASSERT_NE(cakeAnim, nullptr);
    EXPECT_EQ(rope->GetParent(), cake) << "placed from the cake";
    std::set<float> heights;
    int hops = 0, hopsInOddTicks = 0, hopsInEvenTicks = 0;
    for (int i = 0; i < 124; ++i)
    {
        const int frame = cakeAnim->GetCurrentFrame();
        Tick(1.0f / 62.0f);
        if (cakeAnim->GetCurrentFrame() != frame)
        {
            ++hops;
            ++(i % 2 ? hopsInOddTicks : hopsInEvenTicks);
        }
        // The rope stands on the row of the cake's picture before the tick, leaning as it says.
        const MainMenu::RopeRow row = MainMenu::GetRopeRow(frame);
        const float angle = row.degrees * 3.14159265f / 180.0f;
        EXPECT_FLOAT_EQ(rope->GetPosition().x, row.x) << "tick " << i;
        EXPECT_FLOAT_EQ(rope->GetPosition().y, row.y) << "tick " << i;
        EXPECT_NEAR(ropeAnim->GetFacing().x, std::cos(angle), 1e-6f) << "tick " << i;
        EXPECT_NEAR(ropeAnim->GetFacing().y, std::sin(angle), 1e-6f) << "tick " << i;
        heights.insert(rope->GetPosition().y);
    }
    // Twelve pictures a second, in odd ticks and even ones alike: nothing holds the cake.
    EXPECT_GE(hops, 22);
    EXPECT_LE(hops, 26);
    EXPECT_GT(hopsInOddTicks, 5);
    EXPECT_GT(hopsInEvenTicks, 5);
    EXPECT_GT(heights.size(), 3u) << "the rope moves with the hop";
    // The rope's picture is drawn to stand there: it is drawn centred on its place and turned
    // about it, so the cord lies in the picture's upper half and ends at its middle, where it
    // meets the cake.
    const SpritePtr cord = ropeAnim->GetAnimation()->GetCurrentSprite();
    ASSERT_NE(cord, nullptr);
    ASSERT_NE(cord->GetTexture(), nullptr);
    const HitMask& solid = cord->GetTexture()->GetHitMask();
    int lowest = -1, highest = cord->GetHeight();
    for (int y = 0; y < solid.height; ++y)
        for (int x = 0; x < solid.width; ++x)
            if (solid.Get(x, y))
            {
                lowest = std::max(lowest, solid.offsetY + y);
                highest = std::min(highest, solid.offsetY + y);
            }
    EXPECT_EQ(lowest, cord->GetHeight() / 2 - 1) << "the cord ends at the picture's middle";
    EXPECT_LE(highest, 2) << "and reaches up to its top";
}

TEST_F(MainMenuTest, MusicRisesFiftyPerTickUpToMinusThreeHundred)
{
    sound->volume = -320;
    Tick(1.0f / 62.0f);
    EXPECT_EQ(sound->volume, -270);
    Tick(1.0f / 62.0f, 5);
    EXPECT_EQ(sound->volume, -270);
    ASSERT_FALSE(sound->music.empty());
    EXPECT_EQ(sound->music.back(), "FEMusic");
}

TEST_F(MainMenuTest, OptionsToggleMusicAndSaveTheSettingsFile)
{
    GlobalSettings::Create(0, 0);
    sound->SetMusicEnabled(true);
    OpenOptions();
    // Each setting shows exactly one switch, and it says which way the setting stands.
    Widget* check = Find("OptionsDialogMusicCheck");
    Widget* off = Find("OptionsDialogMusicOff");
    ASSERT_NE(check, nullptr);
    ASSERT_NE(off, nullptr);
    EXPECT_FALSE(TextOf(check).empty());
    EXPECT_FALSE(TextOf(off).empty());
    EXPECT_NE(TextOf(check), TextOf(off));
    EXPECT_FALSE(check->IsHidden());
    EXPECT_TRUE(off->IsHidden());

    ClickWidget(Find("OptionsDialogMusicButton"));
    EXPECT_FALSE(sound->IsMusicEnabled());
    EXPECT_TRUE(check->IsHidden());
    EXPECT_FALSE(off->IsHidden());
    EXPECT_NE(SettingsText().find("music = false"), std::string::npos) << SettingsText();

    const size_t before = sound->music.size();
    ClickWidget(Find("OptionsDialogMusicButton"));
    EXPECT_TRUE(sound->IsMusicEnabled());
    EXPECT_FALSE(check->IsHidden());
    EXPECT_TRUE(off->IsHidden());
    EXPECT_EQ(sound->music.size(), before) << "no World in the main menu here: no restart";

    // The switch beside each setting turns it too, whichever face it shows.
    ClickWidget(check);
    EXPECT_FALSE(sound->IsMusicEnabled());
    EXPECT_TRUE(check->IsHidden());
    ClickWidget(off);
    EXPECT_TRUE(sound->IsMusicEnabled());
    EXPECT_FALSE(check->IsHidden());
    const bool effects = sound->IsSoundEnabled();
    ClickWidget(Find(effects ? "OptionsDialogSoundCheck" : "OptionsDialogSoundOff"));
    EXPECT_NE(sound->IsSoundEnabled(), effects);
    ClickWidget(Find(effects ? "OptionsDialogSoundOff" : "OptionsDialogSoundCheck"));
    EXPECT_EQ(sound->IsSoundEnabled(), effects);

    // Credits through the options dialog.
    ClickWidget(Find("OptionsDialogCreditsButton"));
    Tick(1.0f / 62.0f, 30);
    EXPECT_TRUE(menu->GetCredits().IsOpen());
    GlobalSettings::Destroy();
}

// A switch the settings file cannot take (a directory stands where its temporary goes) holds for
// the run, and the player is told that it will not last; the old file stays.
TEST_F(MainMenuTest, AnOptionTheSettingsFileCannotTakeHoldsAndIsTold)
{
    GlobalSettings::Create(0, 0);
    ASSERT_TRUE(GlobalSettings::GetInstance()->Save());
    const std::string before = SettingsText();
    const std::string blocker = scratch + "/appdata/settings.ini.vrik-tmp";
    std::filesystem::create_directories(blocker + "/held");
    sound->SetMusicEnabled(true);
    OpenOptions();
    ClickWidget(Find("OptionsDialogMusicButton"));
    Tick(1.0f / 62.0f, 30);
    EXPECT_FALSE(sound->IsMusicEnabled());
    ASSERT_NE(Find("MessageBoxText"), nullptr);
    EXPECT_EQ(ScreenTest::Utf8(TextOf(Find("MessageBoxText"))), ResolveText("$01410"));
    EXPECT_EQ(SettingsText(), before);
    std::filesystem::remove_all(blocker);
    GlobalSettings::Destroy();
}

// Usage data starts off; the switch turns it on (a random install id saved with it) and off
// again (the id forgotten), as a player clicks it.
TEST_F(MainMenuTest, OptionsUsageDataSwitchStartsOffAndSavesTheChoice)
{
    OpenOptionsWithMetrics();
    Widget* on = Find("OptionsDialogMetricsCheck");
    Widget* off = Find("OptionsDialogMetricsOff");
    ASSERT_NE(on, nullptr);
    ASSERT_NE(off, nullptr);
    EXPECT_TRUE(on->IsHidden());
    EXPECT_FALSE(off->IsHidden());
    EXPECT_FALSE(Metrics::GetInstance()->IsEnabled());
    EXPECT_TRUE(Find("OptionsDialogMetricsNote")->IsHidden()) << "a run without --nometrics";
    EXPECT_NE(SettingsText().find("metrics = false"), std::string::npos) << SettingsText();
    EXPECT_EQ(SettingsText().find("metrics_id"), std::string::npos);

    ClickWidget(Find("OptionsDialogMetricsButton"));
    EXPECT_TRUE(Metrics::GetInstance()->IsEnabled());
    EXPECT_FALSE(on->IsHidden());
    EXPECT_TRUE(off->IsHidden());
    const std::string id = GlobalSettings::GetInstance()->metrics_id;
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(Metrics::GetInstance()->GetUserId(), id);
    EXPECT_NE(SettingsText().find("metrics = true"), std::string::npos);
    EXPECT_NE(SettingsText().find(id), std::string::npos);

    ClickWidget(Find("OptionsDialogMetricsButton"));
    EXPECT_FALSE(Metrics::GetInstance()->IsEnabled());
    EXPECT_TRUE(on->IsHidden());
    EXPECT_NE(SettingsText().find("metrics = false"), std::string::npos);
    EXPECT_EQ(SettingsText().find(id), std::string::npos);
    DestroyMetricsInstance();
    GlobalSettings::Destroy();
}

// In a run started with --nometrics the switch is the saved choice: a click turns what
// settings.ini holds, the switch shows it, this run still sends nothing, and a line under the
// switch says so.
TEST_F(MainMenuTest, OptionsUsageDataSwitchShowsTheSavedChoiceInANometricsRun)
{
    struct NometricsRun
    {
        NometricsRun()
        {
            const char* argv[] = {"vrik2", "--nometrics"};
            ParseCommandLine(2, const_cast<char**>(argv));
        }
        ~NometricsRun() { ClearCommandLine(); }
    } run;
    OpenOptionsWithMetrics();
    Widget* on = Find("OptionsDialogMetricsCheck");
    Widget* off = Find("OptionsDialogMetricsOff");
    Widget* note = Find("OptionsDialogMetricsNote");
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->IsHidden());
    EXPECT_FALSE(TextOf(note).empty());
    EXPECT_TRUE(on->IsHidden());

    ClickWidget(off);
    EXPECT_FALSE(on->IsHidden()) << "the switch shows the choice just saved";
    EXPECT_TRUE(off->IsHidden());
    EXPECT_NE(SettingsText().find("metrics = true"), std::string::npos) << SettingsText();
    EXPECT_FALSE(Metrics::GetInstance()->IsEnabled()) << "this run keeps it off";
    EXPECT_EQ(SettingsText().find("metrics_id"), std::string::npos) << "no id made in this run";

    ClickWidget(on);
    EXPECT_TRUE(on->IsHidden());
    EXPECT_NE(SettingsText().find("metrics = false"), std::string::npos) << SettingsText();
    DestroyMetricsInstance();
    GlobalSettings::Destroy();
}

TEST_F(MainMenuTest, CreditsSettleIntoTheirTextWithoutTheDeterministicGenerator)
{
    unsigned before = 0;
    {
        RandomModeScope deterministic(true);
        before = Random::GetSeed("");
    }
    CreditsDialog& credits = menu->GetCredits();
    credits.Show();
    Tick(1.0f / 62.0f, 30); // opened; ticks may already run
    {
        RandomModeScope deterministic(true);
        EXPECT_EQ(Random::GetSeed(""), before);
    }
    const std::u16string& target = credits.GetTarget();
    ASSERT_FALSE(target.empty());
    EXPECT_NE(target.find(u'\u00A9'), std::u16string::npos);
    // Every line names who made the part it credits.
    size_t lines = 0;
    for (size_t start = 0; start < target.size();)
    {
        const size_t end = std::min(target.find(u'\n', start), target.size());
        const std::u16string line = target.substr(start, end - start);
        if (!line.empty() && line.find(u'\u00A9') == std::u16string::npos)
        {
            ++lines;
            const size_t colon = line.find(u": ");
            EXPECT_NE(colon, std::u16string::npos) << "a line without its people";
            EXPECT_GT(line.size(), colon + 4) << "a line without its people";
        }
        start = end + 1;
    }
    EXPECT_GE(lines, 10u);
    for (int i = 0; i < 40 && credits.GetShown() != target; ++i)
        credits.Update(1.0f / 60.0f);
    EXPECT_EQ(credits.GetShown(), target);
    EXPECT_EQ(credits.GetDisplayed(), target);
    credits.Close(0);
}
} // namespace
