// Object widgets: creation and GUIDs, hover and click motions, waiting buttons, removal.
#include "gui/ObjectExt.h"

#include "GuiTestSupport.h"
#include "animation/Motion.h"
#include "animation/MotionModel.h"
#include "extensions/ExtensionSetup.h"
#include "extensions/LevelEditorExtension.h"
#include "gui/ButtonExt.h"
#include "gui/ListBoxExt.h"
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "object/ObjectStore.h"
#include "script/LuaLibManager.h"

#include <gtest/gtest.h>

namespace
{
using namespace GuiTest;

// Brings up the object system around the GUI fixture, so that a widget with an object_ext can make
// a real object from a blueprint. Later steps of SetUp rest on earlier ones, and TearDown undoes
// them in reverse.
class ObjectExtTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // Starts every test with no GUID in use, so that ids left over from another test cannot
        // shift the ones compared here.
        GuidPool::ResetAll();
        LuaLibManager::Create();
        InstallLuaLibObject();
        ObjectManager::Create();
        ExtensionRegistry::Create();
        InitializeRegisterExtensionsModule();
    }
    void TearDown() override
    {
        // The widgets go before the managers, because destroying a widget also destroys the object
        // it made and gives back its GUID. That needs the object system still up.
        widgets.clear();
        screen->Clear();
        ExtensionRegistry::Destroy();
        ObjectManager::Destroy();
        LuaLibManager::Destroy();
        GuidPool::ResetAll();
        GuiFixture::TearDown();
    }
    // Loads one more 'gadget' widget and returns its object extension. The text in extra is pasted
    // before the closing brace, so it has to begin with a comma. Earlier results stay valid when
    // the vector grows, since it moves only the owning pointers; they dangle once widgets is
    // cleared.
    ObjectExt* Gadget(const std::string& extra = "")
    {
        widgets.push_back(
            LoadWidget(screen.get(), nullptr,
                       "{ name = 'G', width = 16, height = 16, object_ext = { object = 'gadget' }" +
                           extra + " }"));
        return widgets.back()->GetExt<ObjectExt>();
    }
    static Anim::MotionModel* Model(ObjectExt* e) { return e->GetObject()->GetMotionModel(); }
    // Follows object, model, motion and animation without a null check, so call it only for a
    // widget whose object was made and has a current motion.
    static Anim::Animation* Current(ObjectExt* e)
    {
        return Model(e)->GetCurrentMotion()->GetCurrentAnim();
    }
    std::vector<std::unique_ptr<Widget>> widgets;
};

TEST_F(ObjectExtTest, InterfaceObjectsTakeGuidsFromTenThousand)
{
    // Both widgets stay alive together, so the two ids are held at once and have to differ.
    ObjectExt* a = Gadget();
    ObjectExt* b = Gadget();
    ASSERT_NE(a->GetObject(), nullptr);
    ASSERT_NE(b->GetObject(), nullptr);
    EXPECT_GE(a->GetObject()->GetID(), ObjectExt::kFirstGuid);
    EXPECT_GE(b->GetObject()->GetID(), ObjectExt::kFirstGuid);
    EXPECT_NE(a->GetObject()->GetID(), b->GetObject()->GetID());
    EXPECT_FALSE(a->GetObject()->GetUpdate()) << "kept out of the level's updates";
}

// An object a widget shows is a GUI object: the level editor's highlight never runs for it.
TEST_F(ObjectExtTest, AShownEditorObjectIsMarkedAsAGuiObject)
{
    InstallGameplayExtensions();
    // SetUp ran this registration before the gameplay extensions were installed, so it runs again
    // to take them in.
    InitializeRegisterExtensionsModule();
    widgets.push_back(LoadWidget(
        screen.get(), nullptr,
        "{ name = 'E', width = 16, height = 16, object_ext = { object = 'editable' } }"));
    Object* object = widgets.back()->GetExt<ObjectExt>()->GetObject();
    ASSERT_NE(object, nullptr);
    const auto* editor = object->GetExtension<LevelEditorExtension>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsGuiObject());
    UninstallGameplayExtensions();
}

TEST_F(ObjectExtTest, ABlueprintThatCannotBeMadeLeavesNoObject)
{
    // The capture has to exist before the widget loads, because the failure is logged during
    // loading.
    LogCapture log;
    widgets.push_back(
        LoadWidget(screen.get(), nullptr,
                   "{ name = 'N', width = 16, height = 16, object_ext = { object = 'nothing' } }"));
    ObjectExt* e = widgets.back()->GetExt<ObjectExt>();
    EXPECT_EQ(e->GetObject(), nullptr);
    EXPECT_TRUE(log.Contains("the object 'nothing' could not be made"));
    // Without an object, updates, motions and events have to do nothing. There is no result to
    // compare for these three calls: getting past them is the check.
    e->Update(0.1f);
    e->PlayClickMotion();
    e->OnEvent(UIEvent(UIE_CursorEnter, InputEvent::Empty(), widgets.back().get()));
    EXPECT_FALSE(e->HitTest(Vector2(0, 0)));
}

TEST_F(ObjectExtTest, ExitStartsAtTheMirroredPointOfAnInterruptedEnter)
{
    ObjectExt* e = Gadget();
    Widget* w = widgets.back().get();
    e->OnEvent(UIEvent(UIE_CursorEnter, InputEvent::Empty(), w));
    EXPECT_STREQ(Model(e)->GetCurrentMotionName(), "enter");
    // Frames count from 0, so frame 3 is the fourth of ten and 4 / 10 of the motion is done. The
    // exit has the other 6 / 10 as its starting point on a scale that ends at frame 9: 9 x 0.6 =
    // 5.4, stored as frame 5.
    Current(e)->SetCurrentFrame(3); // 40 % through ten frames
    e->OnEvent(UIEvent(UIE_CursorLeave, InputEvent::Empty(), w));
    EXPECT_STREQ(Model(e)->GetCurrentMotionName(), "exit");
    EXPECT_EQ(Current(e)->GetCurrentFrame(), 5u) << "(10 - 1) x (1 - 4 / 10) = 5.4";
}

TEST_F(ObjectExtTest, ExitOnlyFollowsEnter)
{
    ObjectExt* e = Gadget();
    Widget* w = widgets.back().get();
    InputEvent press(IET_ButtonDown);
    press.button = 1;
    // The press arrives without a CursorEnter before it, so the current motion is "click". The
    // leave event that follows starts the exit motion only from "enter" and has to let the click
    // play on.
    e->OnEvent(UIEvent(UIE_Press, press, w));
    EXPECT_STREQ(Model(e)->GetCurrentMotionName(), "click");
    e->OnEvent(UIEvent(UIE_CursorLeave, InputEvent::Empty(), w));
    EXPECT_STREQ(Model(e)->GetCurrentMotionName(), "click");
}

TEST_F(ObjectExtTest, ClicksLeaveOneDistortionRecord)
{
    ObjectExt* e = Gadget();
    // Each call starts the click motion afresh. Five of them must still leave one distortion on
    // the animation, or records would pile up with every click.
    for (int i = 0; i < 5; ++i)
        e->PlayClickMotion();
    EXPECT_EQ(Current(e)->GetDistortions().size(), 1u);
}

TEST_F(ObjectExtTest, MouseEventsOffMakesTheWidgetUnhittable)
{
    ObjectExt* e = Gadget(", position = { 100, 100 }");
    EXPECT_TRUE(e->IsHittable());
    widgets.push_back(LoadWidget(screen.get(), nullptr,
                                 "{ name = 'Q', width = 16, height = 16, position = { 300, 100 },"
                                 " object_ext = { object = 'gadget', mouse_events = false } }"));
    EXPECT_FALSE(widgets.back()->GetExt<ObjectExt>()->IsHittable());
    // The point is the widget's own position, so the null result comes from mouse_events and not
    // from missing the widget.
    EXPECT_EQ(FindWidgetAt(widgets.back().get(), Vector2(300, 100)), nullptr);
}

TEST_F(ObjectExtTest, TheObjectFollowsTheWidgetAndGoesWithIt)
{
    ObjectExt* e = Gadget(", position = { 40, 60 }");
    // An update of zero length is enough to carry the widget's position over to the object.
    e->Update(0.0f);
    EXPECT_EQ(e->GetObject()->GetPosition(), Vector2F(40, 60));
    // Only the id is kept for the checks after the clear, because the extension and its object are
    // gone by then.
    const int id = e->GetObject()->GetID();
    ASSERT_NE(ObjectStore::FindLiveByGUID(id), nullptr);
    widgets.clear();
    EXPECT_EQ(ObjectStore::FindLiveByGUID(id), nullptr);
    EXPECT_TRUE(GuidPool::IsFree(id));
}

TEST_F(ObjectExtTest, AMadeObjectGoesWithTheWidgetAndAShownOrHandedOneStaysWithItsOwner)
{
    ObjectExt* e = Gadget();
    // The ids show the order inside MakeObject: the new object is created while the old one still
    // has its GUID, so it gets first + 1 and not first again. After that the old GUID is free.
    const int first = e->GetObject()->GetID();
    // The next one is made while the first still holds its GUID, then the first goes.
    Object* second = e->MakeObject("gadget");
    ASSERT_NE(second, nullptr);
    const int secondId = second->GetID();
    EXPECT_EQ(secondId, first + 1);
    EXPECT_TRUE(GuidPool::IsFree(first));
    // This store owns the object shown next. SetObject destroys the one the widget had made
    // itself, but does not take over the new one, so clearing the widgets later leaves it in this
    // store.
    ObjectStore maker;
    Object* shown = ObjectManager::GetInstance()->CreateObject("gadget", maker);
    ASSERT_NE(shown, nullptr);
    e->SetObject(shown);
    EXPECT_EQ(ObjectStore::FindLiveByGUID(secondId), nullptr);
    // One a widget made and then handed over (as into a level) is its new store's.
    Object* given = Gadget()->GetObject();
    ObjectStore level;
    // Release hands ownership out of the store the object was in and Adopt takes it, after which
    // the widget that made the object no longer destroys it.
    level.Adopt(given->GetStore()->Release(given));
    widgets.clear();
    EXPECT_TRUE(maker.Owns(shown));
    EXPECT_TRUE(level.Owns(given));
    // A blueprint that cannot be made leaves the widget showing nothing.
    ObjectExt* f = Gadget();
    // The object shown so far is given up even though no new one could be made, so the widget does
    // not fall back to the old one.
    EXPECT_EQ(f->MakeObject("no_such_blueprint"), nullptr);
    EXPECT_EQ(f->GetObject(), nullptr);
}

// Loads a screen whose "Waiting" widget has both a button and an object extension. A click then
// goes through two stages: the release starts the object's click motion, and the button's callback
// runs when that motion ends.
class WaitingButtonTest : public ObjectExtTest
{
protected:
    void SetUp() override
    {
        ObjectExtTest::SetUp();
        ASSERT_TRUE(Load("objects"));
        Tick(0.0f);
        widget = Find("Waiting");
        button = widget->GetExt<ButtonExt>();
        object = widget->GetExt<ObjectExt>();
        ASSERT_NE(object->GetObject(), nullptr);
        object->GetObject()->SetUpdate(true); // the object animates: the button waits for it
        button->SetClickCallback([this](Widget*) { ++clicks; });
    }
    void Click()
    {
        const Vector2 p = widget->GetScreenPosition();
        Move(p.x, p.y);
        Press();
        Release();
        Tick(0.3f); // past the double-click time, less than the three-frame click
    }
    Widget* widget = nullptr;
    ButtonExt* button = nullptr;
    ObjectExt* object = nullptr;
    int clicks = 0;
};

TEST_F(WaitingButtonTest, CallbackRunsWhenTheClickMotionEnds)
{
    Move(0, 0);
    const Vector2 p = widget->GetScreenPosition();
    Move(p.x, p.y);
    Press();
    Release();
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(button->IsActivationPending());
    EXPECT_TRUE(object->HasPendingMotionCallbacks());
    // Taken after the first click, so the comparison below covers only the sounds of the second
    // one.
    const size_t sounds = recording->played.size();
    Press();
    Release();
    EXPECT_EQ(recording->played.size(), sounds) << "a press while waiting is ignored without sound";
    // At most 60 ticks of 1/30 second, which is two seconds. A callback that never comes then
    // fails the test instead of hanging it.
    for (int i = 0; i < 60 && clicks == 0; ++i)
        Tick(1.0f / 30.0f);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->IsActivationPending());
}

TEST_F(WaitingButtonTest, AButtonDisabledMeanwhileTakesPressesAgain)
{
    const Vector2 p = widget->GetScreenPosition();
    Move(p.x, p.y);
    Press();
    Release();
    ASSERT_TRUE(button->IsActivationPending());
    // The button is disabled between the click and the end of its motion. The motion still runs
    // out and clears the pending state, but the callback is not called.
    widget->AddFlags(WF_Disabled);
    for (int i = 0; i < 60 && object->HasPendingMotionCallbacks(); ++i)
        Tick(1.0f / 30.0f);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->IsActivationPending());
    widget->ClearFlags(WF_Disabled);
    // With the object no longer updating there is no motion to wait for, so the click below counts
    // as soon as the button is released, without a tick in between.
    object->GetObject()->SetUpdate(false);
    Tick(0.5f);
    Move(p.x + 1, p.y);
    Press();
    Release();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ObjectExtTest, ListItemsShowObjectsScaledToFit)
{
    widgets.push_back(
        LoadWidget(screen.get(), nullptr,
                   "{ name = 'L', width = 300, height = 100, parent_ext = {},"
                   " listbox_ext = { horizontal = true, item_width = 8, item_height = 32,"
                   " drag_items_vector = { 0, -50 } } }"));
    ListBoxExt* list = widgets.back()->GetExt<ListBoxExt>();
    ObjectStore maker;
    Object* object = ObjectManager::GetInstance()->CreateObject("gadget", maker);
    ASSERT_NE(object, nullptr);
    // The item gets its name from the object's blueprint and comes with a button, which is in
    // flick mode in this list with its drag_items_vector.
    Widget* item = list->AddObjectItem(object, -1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetName(), "gadget");
    EXPECT_EQ(list->GetItemObject(0), object);
    // Frames 20 x 10; only the width exceeds the item: scale 8 / 20.
    EXPECT_FLOAT_EQ(object->GetScale().x.ToFloat(), 0.4f);
    // At scale 0.4 the 20 x 10 frame becomes 8 x 4. The hit rectangle lies around the item's
    // centre, so its lower right corner is half of that, (4, 2).
    EXPECT_EQ(item->GetHitBottomRight(), Vector2(4, 2));
    EXPECT_TRUE(item->GetExt<ButtonExt>()->IsFlickMode());
}
} // namespace
