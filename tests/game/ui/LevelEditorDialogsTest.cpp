// The level editor's dialogs over its own screen file: the widgets they bind, the image list's
// labels, order and separators, the property change with preview, cancel and undo, and the
// platform dialog's hubs.
#include "game/ui/LevelEditorDialogs.h"

#include "ScreenTestSupport.h"
#include "game/GameUtil.h"
#include "game/LevelEditor.h"
#include "game/Simulator.h"
#include "game/ui/LevelPropertiesDialog.h"
#include "game/ui/PlatformPropertiesDialog.h"
#include "gui/Widget.h"

#include <gtest/gtest.h>

namespace
{
using namespace ScreenTest;

// Runs the level editor's dialogs against the real screen file, without drawing. The properties
// dialog picks background or ambient and prepares the image list; each choice there goes through a
// change handler to the simulator as a preview, and ending the selection decides whether the
// editor records an undo step. LevelEditorDialogs ties these parts to the editor's hooks. The
// fixture loads the screen and starts the simulator module before each test, and the dialogs are
// locals of the tests, so they are gone before the screen is.
class LevelEditorDialogsTest : public ScreenFixture
{
protected:
    void SetUp() override
    {
        SetUpScreens("data_game");
        screen = std::make_unique<GUIScreen>(sound);
        screen->LoadScreen(LevelEditor::kScreenFile, LevelEditor::kLayoutFile);
        // The lambdas look up screen when they are called, so they must not be used after TearDown
        // has reset it.
        target = [this](const InputEvent& e) { return screen->HandleInput(e); };
        tick = [this](float dt) { screen->Update(dt); };
        InitSimulatorModule();
    }
    void TearDown() override
    {
        ShutdownSimulatorModule();
        // The screen was built with the fixture's sound, so it goes before the base class cleans
        // up.
        screen.reset();
        ScreenFixture::TearDown();
    }
    std::unique_ptr<GUIScreen> screen;
};

TEST_F(LevelEditorDialogsTest, TheScreenHoldsEveryWidgetTheEditorBinds)
{
    // The name is printed with each failure and the loop goes on, so one run reports every missing
    // widget.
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
    // Ten files of one theme, forest_a to forest_j. Their labels are numbered by position, and
    // Forest 10 must come after Forest 9, where sorting by label text would put it after Forest 1.
    std::vector<std::string> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back("DATA:Background/Background/forest_" + std::string(1, char('a' + i)) +
                      ".png");
    // Files with another ending are dropped, including forest1.png.bak. Names without a known
    // theme come first under their plain file name, then one group per theme with a separator
    // between groups. Numbers count within the theme, so forest_clouds is the third forest
    // picture. It keeps its extra word, while forest_mist becomes plain Forest 1. A single group,
    // as in the last case, has no separator.
    const Case cases[] = {
        {{"a/forest_clouds.png", "a/forest2.png", "a/desert1.png", "a/forest1.png",
          "a/misc_night.png", "a/forest1.png.bak", "a/notes.txt"},
         false,
         {"misc_night", ". . .", "Forest 1", "Forest 2", "Forest Clouds 3", ". . .", "Desert 1"}},
        {{"p/forest_mist.amb", "p/clouds_drift.amb"},
         true,
         {"none", ". . .", "clouds_drift", ". . .", "Forest 1"}},
        {ten,
         false,
         {"Forest 1", "Forest 2", "Forest 3", "Forest 4", "Forest 5", "Forest 6", "Forest 7",
          "Forest 8", "Forest 9", "Forest 10"}},
    };
    for (const Case& c : cases)
    {
        // In these cases the none entry goes with the ambient files, so one flag chooses both.
        const std::string extension = c.withNone ? ".amb" : ".png";
        const auto entries =
            ImageSelectDialog::BuildEntries(c.files, extension, c.withNone, "none");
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
    LevelEditor editor;
    Simulator* simulator = Simulator::GetInstance();
    simulator->SetBackgroundPicture("forest1.png");
    LevelPropertiesDialog properties(screen.get(), &editor);
    ImageSelectDialog images(screen.get());
    // Connects the two dialogs: every Choose below reaches the properties dialog through this
    // handler, which shows the picture in the simulator at once. It must be set before the first
    // choice.
    images.SetChangeHandler([&](const ImageSelectDialog& d) { properties.OnChangeImage(d); });

    properties.OnBackgroundButton();
    // The button only notes which property is meant. This call then sets up the image list for it,
    // including the extension and the start value that cancelling returns to.
    ASSERT_TRUE(properties.PrepareImageSelect(images));
    EXPECT_EQ(images.GetExtension(), ".png");
    EXPECT_FALSE(images.IsWithNone());
    // The current value again: nothing recorded.
    images.Choose("forest1");
    // Ending on the start value is still a success, but it leaves no undo step that would change
    // nothing.
    EXPECT_TRUE(properties.OnEndSelectImage(images));
    EXPECT_EQ(editor.GetUndoCount(), 0u);
    // A preview, then cancel: the old picture is back and nothing is recorded.
    images.Choose("desert1");
    EXPECT_EQ(simulator->GetBackgroundPicture(), "desert1.png");
    // Cancelling has no path of its own: the start value is put back as the choice and the
    // selection ends as usual. It then equals the start, so the picture is restored and nothing is
    // recorded.
    images.SetChosen(images.GetStartValue());
    properties.OnEndSelectImage(images);
    EXPECT_EQ(simulator->GetBackgroundPicture(), "forest1.png");
    EXPECT_EQ(editor.GetUndoCount(), 0u);
    // Accepted: applied and undoable.
    images.Choose("forest2");
    // The list was not prepared again, so the start value is still forest1. The undo step
    // therefore leads back to forest1 and not to the desert1 preview.
    EXPECT_TRUE(properties.OnEndSelectImage(images));
    EXPECT_EQ(simulator->GetBackgroundPicture(), "forest2.png");
    ASSERT_EQ(editor.GetUndoCount(), 1u);
    editor.Undo();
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
    // One dialog serves all cases, so the order matters: the unknown picture expects hub 2 only
    // because the case before it selected hub 2.
    for (const Case& c : cases)
    {
        dialog.SelectHubForImage(c.image);
        EXPECT_EQ(dialog.GetHubForImage(), c.hub) << c.image;
    }
    // Selecting a tab hides the list until it is refilled; the same tab again changes nothing.
    dialog.SelectTab(2);
    EXPECT_TRUE(dialog.IsRefreshPending());
    EXPECT_FALSE(dialog.IsListShown());
    // The change takes two updates: the first refills the list and clears the pending flag, the
    // second shows it. Updates count here and not time, so a step of 0 is enough.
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
    LevelEditor editor;
    {
        // The inner block ends the dialogs while the editor lives on, which the last check of this
        // test needs.
        LevelEditorDialogs dialogs(screen.get(), editor);
        // Instant mode lets a dialog open or close within the few ticks given below.
        dialogs.GetProperties().SetInstant(true);
        dialogs.GetImages().SetInstant(true);
        editor.OnPropertiesButton();
        EXPECT_TRUE(dialogs.GetProperties().IsOpen());
        // Background: the properties close and the image list opens with the backgrounds.
        dialogs.GetProperties().OnBackgroundButton();
        // The swap from one dialog to the other is carried out by updates, so the screen needs
        // some ticks before the result can be read.
        Tick(0.1f, 3);
        EXPECT_TRUE(dialogs.GetImages().IsOpen());
        EXPECT_EQ(dialogs.GetImages().GetFolder(), LevelPropertiesDialog::kBackgroundFolder);
        // Cancel reopens the properties.
        dialogs.GetImages().Close(1);
        Tick(0.1f, 3);
        EXPECT_TRUE(dialogs.GetProperties().IsOpen());
        EXPECT_EQ(editor.GetUndoCount(), 0u);
    }
    // The editor outlives the dialogs, so a hook left behind would call into a destroyed object.
    EXPECT_FALSE(editor.GetDialogs().showLevelProperties) << "hooks cleared with the set";
}

TEST(PlatformTabLayout, TabsAreScaledSpacedAndRounded)
{
    // The tab at index 1 is the selected one and keeps its full width of 120. The others are
    // scaled by 0.8 to 96 and 80.8, which gives the half widths 48, 60 and 40.4 used below, with a
    // gap of 8 before each tab.
    const std::vector<float> centres =
        PlatformPropertiesDialog::LayoutTabs({120, 120, 101}, 1, 8.0f, 0.8f, 1.0f);
    // 8 + 48 = 56; then 8 + 96 + 8 + 60 = 172; then 172 + 60 + 8 + 40.4 = 280.4 -> 280.
    EXPECT_EQ(centres, (std::vector<float>{56.0f, 172.0f, 280.0f}));
}
} // namespace
