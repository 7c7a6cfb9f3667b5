// The level editor's dialogs over its own screen file: the widgets they bind, the image list's
// labels, order and separators, the property change with preview, cancel and undo, and the
// platform dialog's hubs.
#include "creator/ui/LevelEditorDialogs.h"

#include "creator/Creator.h"
#include "creator/LevelEditor.h"
#include "creator/ui/CreatorScreen.h"
#include "creator/ui/LevelPropertiesDialog.h"
#include "creator/ui/PlatformPropertiesDialog.h"
#include "gui/ButtonExt.h"
#include "gui/ListBoxExt.h"
#include "gui/ObjectExt.h"
#include "gui/TextExt.h"
#include "gui/Widget.h"
#include "object/Object.h"
#include "progress/GameUtil.h"
#include "simulator/Simulator.h"
#include "support/CreatorServicesScope.h"
#include "support/ScreenTestSupport.h"
#include "util/ArchiveWriter.h"
#include "util/RepoBrowser.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace
{
using namespace ScreenTest;

class LevelEditorDialogsTest : public ScreenFixture
{
protected:
    void SetUp() override
    {
        SetUpScreens("data_game");
        screen = std::make_unique<GUIScreen>(sound);
        ASSERT_TRUE(screen->LoadScreen(LevelEditor::kScreenFile, LevelEditor::kLayoutFile));
        target = [this](const InputEvent& e) { return screen->HandleInput(e); };
        tick = [this](float dt) { screen->Update(dt); };
        level.emplace();
    }
    void TearDown() override
    {
        level.reset();
        screen.reset();
        ScreenFixture::TearDown();
    }
    std::unique_ptr<GUIScreen> screen;
    std::optional<TestSupport::LevelScope> level;
};

// A repository serving a packed folder of background pictures (one byte each) for the life of
// the test, however it ends.
struct PictureRepository
{
    PictureRepository(const std::string& scratch, const std::vector<std::string>& names)
    {
        RepoBrowser::Create();
        const std::string archive = scratch + "/pictures.zelp";
        std::vector<Util::ArchiveFile> files;
        for (const std::string& name : names)
            files.push_back({"background/background/" + name + ".png", {0}});
        std::string error;
        loaded = Util::WriteArchive(archive, files, error) &&
                 RepoBrowser::GetInstance()->LoadArchive(archive.c_str());
    }
    ~PictureRepository() { RepoBrowser::Destroy(); }
    bool loaded = false;
};

TEST_F(LevelEditorDialogsTest, TheScreenHoldsEveryWidgetTheEditorBinds)
{
    for (const char* name : {"EditorButtonsGroup",
                             "UndoButton",
                             "PropertiesButton",
                             "HelpButton",
                             "RadialMenu",
                             "RadialLockButton",
                             "RadialCopyButton",
                             "RadialEmotionButton",
                             "RadialSetHintableButton",
                             "RadialPlatformPropertiesButton",
                             "RadialSendBackwardButton",
                             "RadialBringForwardButton",
                             "LevelEditorHelpBox",
                             "LevelEditorHelpBoxCloseButton",
                             "LevelPropertiesDialog",
                             "LevelPropertiesBackgroundButton",
                             "LevelPropertiesAmbientButton",
                             "LevelPropertiesReturnButton",
                             "ImageSelectDialog",
                             "AcceptImageSelectButton",
                             "CancelImageSelectButton",
                             "ImageSelectListBox",
                             "ImageSelectListBoxMaskTop",
                             "ImageSelectListBoxMaskBottom",
                             "PlatformPropertiesDialog",
                             "PlatformPropertiesListBox",
                             "PlatformPropertiesCancelButton",
                             "PlatformPropertiesHubRadioGroup",
                             "PlatformPropertiesScrollbarImage"})
        EXPECT_NE(screen->FindWidget(name), nullptr) << name;
}

TEST_F(LevelEditorDialogsTest, ImageListLabelsOrderAndSeparators)
{
    struct Case
    {
        std::vector<std::string> files;
        bool withNone;
        std::vector<std::string> labels;
    };
    std::vector<std::string> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back("DATA:Background/Background/forest_" + std::string(1, char('a' + i)) +
                      ".png");
    const Case cases[] = {
        {{"a/forest_clouds.png", "a/forest2.png", "a/desert1.png", "a/forest1.png",
          "a/misc_night.png", "a/forest1.png.bak", "a/notes.txt"},
         false,
         {"misc_night", ". . .", "Forest 1", "Forest 2", "Forest Clouds 3", ". . .", "Desert 1"}},
        {{"p/forest_mist.amb", "p/clouds_drift.amb"},
         true,
         {"none", ". . .", "clouds_drift", ". . .", "Forest 1"}},
        // The screen's names for what has no theme; one it does not name keeps its own.
        {{"a/misc_dusk.png", "a/misc_dawn.png", "a/forest1.png"},
         false,
         {"misc_dawn", "Dusk", ". . .", "Forest 1"}},
        {ten,
         false,
         {"Forest 1", "Forest 2", "Forest 3", "Forest 4", "Forest 5", "Forest 6", "Forest 7",
          "Forest 8", "Forest 9", "Forest 10"}},
    };
    for (const Case& c : cases)
    {
        const std::string extension = c.withNone ? ".amb" : ".png";
        const auto entries = ImageSelectDialog::BuildEntries(
            c.files, extension, c.withNone, "none",
            [](const std::string& name) { return name == "misc_dusk" ? "Dusk" : ""; });
        std::vector<std::string> labels;
        for (const auto& entry : entries)
            labels.push_back(entry.label);
        EXPECT_EQ(labels, c.labels) << c.files.front();
        ASSERT_FALSE(entries.empty());
        EXPECT_FALSE(entries.front().separator) << "never first";
    }
}

TEST_F(LevelEditorDialogsTest, AcceptingTheCurrentValueRecordsNothingAndCancelRestores)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    Simulator* simulator = TestSupport::LevelSimulator();
    ASSERT_TRUE(simulator->SetBackgroundPicture("forest1.png"));
    LevelPropertiesDialog properties(screen.get(), editor.ModeAs<LevelEditor>());
    ImageSelectDialog images(screen.get());
    images.SetChangeHandler([&](const ImageSelectDialog& d) { properties.OnChangeImage(d); });

    properties.OnBackgroundButton();
    ASSERT_TRUE(properties.PrepareImageSelect(images));
    EXPECT_EQ(images.GetExtension(), ".png");
    EXPECT_FALSE(images.IsWithNone());
    // The current value again: nothing recorded.
    images.Choose("forest1");
    EXPECT_TRUE(properties.OnEndSelectImage(images));
    EXPECT_EQ(editor.GetHistory().Size(), 0u);
    // A preview, then cancel: the old picture is back and nothing is recorded.
    images.Choose("desert1");
    EXPECT_EQ(simulator->GetBackgroundPicture(), "desert1.png");
    images.SetChosen(images.GetStartValue());
    properties.OnEndSelectImage(images);
    EXPECT_EQ(simulator->GetBackgroundPicture(), "forest1.png");
    EXPECT_EQ(editor.GetHistory().Size(), 0u);
    // Accepted: applied and undoable.
    images.Choose("forest2");
    EXPECT_TRUE(properties.OnEndSelectImage(images));
    EXPECT_EQ(simulator->GetBackgroundPicture(), "forest2.png");
    ASSERT_EQ(editor.GetHistory().Size(), 1u);
    editor.Edits().Undo();
    EXPECT_EQ(simulator->GetBackgroundPicture(), "forest1.png");
    // The ambient list starts with the no-ambient entry; "return" prepares nothing.
    properties.OnAmbientButton();
    ASSERT_TRUE(properties.PrepareImageSelect(images));
    EXPECT_TRUE(images.IsWithNone());
    EXPECT_EQ(images.GetExtension(), ".amb");
    properties.OnReturnButton();
    EXPECT_FALSE(properties.PrepareImageSelect(images));
}

TEST_F(LevelEditorDialogsTest, PlatformDialogFindsTheHubOfAnImage)
{
    PlatformPropertiesDialog dialog(screen.get());
    ASSERT_EQ(dialog.GetHubImages().size(), 4u);
    struct Case
    {
        const char* image;
        int hub;
    };
    const Case cases[] = {
        {"DATA:Animations/Platforms/forest_platform_02.png", 0},
        {"DATA:Animations/Platforms/caves_platform_09.png", 2},
        {"LEVELS:somewhere/unknown.png", 2},        // an unknown picture keeps the previous hub
        {"other/folder/forest_platform_01.png", 0}, // compared by file name
    };
    for (const Case& c : cases)
    {
        dialog.SelectHubForImage(c.image);
        EXPECT_EQ(dialog.GetHubForImage(), c.hub) << c.image;
    }
    // Selecting a tab hides the list until it is refilled; the same tab again changes nothing.
    dialog.SelectTab(2);
    EXPECT_TRUE(dialog.IsRefreshPending());
    EXPECT_FALSE(dialog.IsListShown());
    dialog.Update(0.0f);
    EXPECT_FALSE(dialog.IsRefreshPending());
    dialog.Update(0.0f);
    EXPECT_TRUE(dialog.IsListShown());
    dialog.SelectTab(2);
    EXPECT_FALSE(dialog.IsRefreshPending());
    // Cancel chooses nothing.
    dialog.ChooseSample("DATA:Animations/Platforms/caves_platform_01.png");
    EXPECT_EQ(dialog.GetChosenImage(), "DATA:Animations/Platforms/caves_platform_01.png");
    dialog.Cancel();
    EXPECT_TRUE(dialog.GetChosenImage().empty());
}

TEST_F(LevelEditorDialogsTest, TheEditorOpensItsDialogs)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    LevelEditorDialogs* const own = editor.ModeAs<LevelEditor>()->GetDialogSet();
    ASSERT_NE(own, nullptr);
    {
        LevelEditorDialogs dialogs(screen.get(), *editor.ModeAs<LevelEditor>());
        editor.ModeAs<LevelEditor>()->UseDialogs(&dialogs);
        EXPECT_EQ(editor.ModeAs<LevelEditor>()->GetDialogSet(), &dialogs);
        dialogs.GetProperties().SetInstant(true);
        dialogs.GetImages().SetInstant(true);
        editor.ModeAs<LevelEditor>()->OnPropertiesButton();
        EXPECT_TRUE(dialogs.GetProperties().IsOpen());
        // Background: the properties close and the image list opens with the backgrounds.
        dialogs.GetProperties().OnBackgroundButton();
        Tick(0.1f, 3);
        EXPECT_TRUE(dialogs.GetImages().IsOpen());
        EXPECT_EQ(dialogs.GetImages().GetFolder(), LevelPropertiesDialog::kBackgroundFolder);
        // Cancel reopens the properties.
        dialogs.GetImages().Close(1);
        Tick(0.1f, 3);
        EXPECT_TRUE(dialogs.GetProperties().IsOpen());
        EXPECT_EQ(editor.GetHistory().Size(), 0u);
        editor.ModeAs<LevelEditor>()->UseDialogs(nullptr);
    }
    EXPECT_EQ(editor.ModeAs<LevelEditor>()->GetDialogSet(), own)
        << "back to the editor's own dialogs";
}

TEST_F(LevelEditorDialogsTest, TheBackButtonClosesTheHelpBoxUnread)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    LevelEditorDialogs dialogs(screen.get(), *editor.ModeAs<LevelEditor>());
    editor.ModeAs<LevelEditor>()->UseDialogs(&dialogs);
    dialogs.GetHelpBox().SetInstant(true);
    const size_t before = input->GetCallbackCount();
    editor.ModeAs<LevelEditor>()->OnHelpButton();
    ASSERT_TRUE(dialogs.GetHelpBox().IsOpen());
    EXPECT_EQ(input->GetCallbackCount(), before + 1);
    SDL_Event back = {};
    back.type = SDL_MOUSEBUTTONDOWN;
    back.button.button = SDL_BUTTON_X1;
    input->HandleSDLEvent(&back);
    input->BeginFrame();
    Tick(0.1f, 3);
    EXPECT_FALSE(dialogs.GetHelpBox().IsOpen());
    EXPECT_EQ(input->GetCallbackCount(), before) << "the callback goes with the close";
    // Shown again and closed by its own button: no callback is left behind either.
    editor.ModeAs<LevelEditor>()->OnHelpButton();
    ASSERT_TRUE(dialogs.GetHelpBox().IsOpen());
    dialogs.GetHelpBox().Close(0);
    Tick(0.1f, 3);
    EXPECT_EQ(input->GetCallbackCount(), before);
    editor.ModeAs<LevelEditor>()->UseDialogs(nullptr);
}

TEST(ImageListMasks, AnItemPartlyUnderAMaskScrollsTowardIt)
{
    struct Case
    {
        float top, bottom;
        int side;
    };
    // The top mask ends at 100, the bottom mask starts at 400.
    const Case cases[] = {
        {120, 140, 0}, // in view
        {100, 120, 0}, // touching the top mask is still in view
        {380, 400, 0}, // and so is touching the bottom mask
        {90, 110, -1}, // partly under the top mask
        {60, 80, -1},  // wholly above it
        {390, 410, 1}, // partly under the bottom mask
        {90, 410, -1}, // taller than the view: the top edge first
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageSelectDialog::MaskOverlap(c.top, c.bottom, 100, 400), c.side)
            << c.top << ".." << c.bottom;
}

TEST_F(LevelEditorDialogsTest, ClickingAnItemUnderTheBottomMaskScrollsOneStep)
{
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i)
        names.push_back("misc_" + std::to_string(100 + i));
    PictureRepository repository(scratch, names);
    ASSERT_TRUE(repository.loaded);
    ImageSelectDialog images(screen.get());
    images.SetFolder(LevelPropertiesDialog::kBackgroundFolder);
    images.SetExtension(".png");
    images.OnShow();
    ListBoxExt* list = screen->FindWidget("ImageSelectListBox")->GetExt<ListBoxExt>();
    ASSERT_EQ(list->GetItemCount(), 30);
    const Widget* bottomMask = screen->FindWidget("ImageSelectListBoxMaskBottom");
    const float maskTop = bottomMask->GetScreenPosition().y + bottomMask->GetHitTopLeft().y;
    // The first item reaching under the bottom mask, and one wholly in view.
    int under = -1;
    for (int i = 0; i < list->GetItemCount() && under < 0; ++i)
    {
        const Widget* item = list->GetItem(i);
        if (item->GetScreenPosition().y + item->GetHitBottomRight().y > maskTop)
            under = i;
    }
    ASSERT_GT(under, 1) << "the list is longer than its view";
    const int first = list->GetFirst();
    list->OnItemClicked(list->GetItem(1));
    EXPECT_EQ(list->GetFirst(), first) << "an item in view stays where it is";
    EXPECT_EQ(images.GetChosen(), names[1] + ".png");
    list->OnItemClicked(list->GetItem(under));
    EXPECT_EQ(list->GetFirst(), first + 1) << "one step toward the hidden item";
    EXPECT_EQ(images.GetChosen(), names[under] + ".png");
    // The first item in view now stands wholly below the top mask: it stays too.
    list->OnItemClicked(list->GetItem(list->GetFirst()));
    EXPECT_EQ(list->GetFirst(), first + 1);
}

TEST(PlatformTabLayout, TabsAreScaledSpacedAndRounded)
{
    const std::vector<float> centres =
        PlatformPropertiesDialog::LayoutTabs({120, 120, 101}, 1, 8.0f, 0.8f, 1.0f);
    // 8 + 48 = 56; then 8 + 96 + 8 + 60 = 172; then 172 + 60 + 8 + 40.4 = 280.4 -> 280.
    EXPECT_EQ(centres, (std::vector<float>{56.0f, 172.0f, 280.0f}));
}

// The editor's screen (on the Builder's layout, as the game loads it) with a test file of
// `lines` run into its table afterwards.
std::unique_ptr<GUIScreen> EditorScreenWith(const std::string& scratch, RecordingSound* sound,
                                            const std::string& lines)
{
    // A new name each time: script files are cached by path.
    static int files = 0;
    const std::string name = "gui/test_lines" + std::to_string(++files) + ".lua";
    std::ofstream(scratch + "/data/" + name) << lines << "\n";
    auto screen = std::make_unique<GUIScreen>(sound);
    EXPECT_TRUE(screen->LoadScreen(LevelEditor::kScreenFile, LevelEditor::kLayoutFile));
    EXPECT_TRUE(screen->GetLuaTable().RunFile(Filepath::Path("DATA:" + name))) << lines;
    return screen;
}

// A picture of no theme is listed by the name the screen's table "ImageNames" gives it.
TEST_F(LevelEditorDialogsTest, APictureOfNoThemeShowsItsName)
{
    PictureRepository repository(scratch, {"misc_night", "misc_dawn", "forest1"});
    ASSERT_TRUE(repository.loaded);
    const auto editorScreen =
        EditorScreenWith(scratch, sound, "ImageNames = { misc_night = 'Night sky' }");
    ImageSelectDialog images(editorScreen.get());
    images.SetFolder(LevelPropertiesDialog::kBackgroundFolder);
    images.SetExtension(".png");
    images.OnShow();
    std::vector<std::string> labels;
    for (const ImageSelectDialog::Entry& entry : images.GetEntries())
        labels.push_back(entry.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"misc_dawn", "Night sky", ". . .", "Forest 1"}));
    EXPECT_EQ(images.GetDisplayName("misc_dawn"), "");
}

// The editor's screen builds on the Builder's layout (its buttons and colours): without it the
// load fails with a logged error instead of making widgets of its own.
TEST_F(LevelEditorDialogsTest, TheEditorScreenNeedsTheBuilderLayout)
{
    GUIScreen alone(sound);
    EXPECT_FALSE(alone.LoadScreen(LevelEditor::kScreenFile));
    EXPECT_EQ(alone.FindWidget("UndoButton"), nullptr);
    GUIScreen layered(sound);
    ASSERT_TRUE(layered.LoadScreen(LevelEditor::kScreenFile, LevelEditor::kLayoutFile));
    EXPECT_NE(layered.FindWidget("UndoButton"), nullptr);
    EXPECT_NE(layered.FindWidget("TestButton"), nullptr);
}

// The image list filled from a packed folder of pictures, on a screen whose table may hold the
// click colour.
TEST_F(LevelEditorDialogsTest, ThemeSeparatorsAreDrawnInTheClickColour)
{
    PictureRepository repository(scratch, {"misc_night", "forest1", "forest2", "desert1"});
    ASSERT_TRUE(repository.loaded);

    const Colour ink(60, 30, 10, 255); // the image list's own text colour
    struct Case
    {
        const char* base; // lines run into the screen's table
        bool clickColour;
        Colour separator;
    };
    const Case cases[] = {
        {"ClickColour = { r = 1, g = 2, b = 3, alpha = 4 }", true, Colour(1, 2, 3, 4)},
        {"ClickColour = { r = 200 }", true, Colour(200, 30, 10, 255)}, // only what it names
        {"", false, ink},                                              // none: the list's own
        {"ClickColour = 7", false, ink},                               // not a table
    };
    for (const Case& c : cases)
    {
        const auto editorScreen = EditorScreenWith(scratch, sound, c.base);
        ImageSelectDialog images(editorScreen.get());
        Colour read = ink;
        EXPECT_EQ(images.GetClickColour(read), c.clickColour) << c.base;
        images.SetFolder(LevelPropertiesDialog::kBackgroundFolder);
        images.SetExtension(".png");
        images.OnShow();
        const ListBoxExt* list =
            editorScreen->FindWidget("ImageSelectListBox")->GetExt<ListBoxExt>();
        const auto& entries = images.GetEntries();
        ASSERT_EQ(list->GetItemCount(), static_cast<int>(entries.size())) << c.base;
        int separators = 0;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            Widget* item = list->GetItem(static_cast<int>(i));
            const TextExt* text = item->GetExt<TextExt>();
            ASSERT_NE(text, nullptr);
            if (!entries[i].separator)
            {
                EXPECT_EQ(text->GetColour(), ink) << c.base << " " << entries[i].label;
                continue;
            }
            ++separators;
            EXPECT_EQ(text->GetColour(), c.separator) << c.base;
            if (c.clickColour)
            {
                EXPECT_EQ(text->GetHoverColour(), c.separator) << c.base;
            }
            if (const ButtonExt* button = item->GetExt<ButtonExt>())
            {
                EXPECT_FALSE(button->IsHighlighted()) << c.base;
            }
        }
        EXPECT_EQ(separators, 2) << c.base; // misc | forest | desert
    }
    // The creator screens share one: the dialogs' file names it.
    GUIScreen shipped(sound);
    ASSERT_TRUE(shipped.LoadScreen(LevelEditor::kScreenFile, LevelEditor::kLayoutFile));
    ASSERT_TRUE(shipped.GetLuaTable().RunFile(Filepath::Path(CreatorScreen::kDialogsFile)));
    Colour shippedColour = ink;
    EXPECT_TRUE(ImageSelectDialog(&shipped).GetClickColour(shippedColour));
    EXPECT_NE(shippedColour, ink);
}

// The platform dialog over the editor's screen with live sample platforms.
class PlatformSamplesTest : public ScreenFixture
{
protected:
    void SetUp() override
    {
        SetUpScreens("data_game");
        m_services.emplace(nullptr);
    }
    void TearDown() override
    {
        m_services.reset();
        ScreenFixture::TearDown();
    }
    std::optional<TestSupport::CreatorServicesScope> m_services;
};

TEST_F(PlatformSamplesTest, SamplesAreScaledByThePlatformMapScaleAndChooseTheirPicture)
{
    struct Case
    {
        const char* line; // run after the editor's own file
        float scale;
    };
    const Case cases[] = {
        {"PlatformMapScale = 0.5", 0.5f},
        {"PlatformMapScale = 2", 2.0f},
        {"PlatformMapScale = nil", 1.0f}, // missing: 1
        {"PlatformMapScale = {}", 1.0f},  // not a number: 1
    };
    for (const Case& c : cases)
    {
        const auto editorScreen = EditorScreenWith(scratch, sound, c.line);
        PlatformPropertiesDialog dialog(editorScreen.get());
        EXPECT_EQ(dialog.GetSampleScale(), c.scale) << c.line;
        const Vector2F expected(Fixed(c.scale), Fixed(c.scale));
        int samples = 0;
        for (int n = 1;; ++n)
        {
            Widget* sample = editorScreen->FindWidget("PlatformSample" + std::to_string(n));
            if (!sample)
                break;
            Object* object = sample->GetExt<ObjectExt>()->GetObject();
            ASSERT_NE(object, nullptr) << n;
            EXPECT_EQ(object->GetScale(), expected) << c.line << " sample " << n;
            ++samples;
        }
        EXPECT_GT(samples, 3) << c.line;
        // The desert hub's first sample shows its picture, keeps the scale and chooses it.
        dialog.SelectTab(1);
        dialog.Update(0.0f);
        dialog.Update(0.0f);
        Widget* first = editorScreen->FindWidget("PlatformSample1");
        EXPECT_EQ(first->GetExt<ObjectExt>()->GetObject()->GetScale(), expected) << c.line;
        first->GetExt<ButtonExt>()->ActivateLeft();
        EXPECT_EQ(dialog.GetChosenImage(), dialog.GetHubImages()[1].at("PlatformSample1"))
            << c.line;
    }
}
} // namespace
