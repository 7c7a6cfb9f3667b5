// The "Extensions" script library, driven from Lua: every class and method, the class-scope
// constants, and the script errors of wrong arguments and of extensions that are gone.
#include "ExtensionTestSupport.h"
#include "extensions/ClickableExtension.h"
#include "extensions/FlyingExtension.h"
#include "extensions/HoldingExtension.h"
#include "extensions/InternalForceExtension.h"
#include "extensions/PositionExtension.h"
#include "extensions/WalkingExtension.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "object/ObjectScript.h"
#include "scenes/ExtensionScene.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"
#include "util/HashString.h"

using namespace ExtensionTest;

namespace
{
// Runs Lua text inside the script state of an object and checks the outcome from both sides:
// asserts within the script test what the bindings answer, and C++ getters test what the calls
// left in the extensions. Run is the path for all script text; it turns a script error into a
// returned message, so a test can expect either none or a certain one. The blueprint "gadget"
// carries all the extensions the scripts reach through "this", and "pebble" serves as a second
// object.
class LuaLibExtensionsTest : public ExtensionFixture
{
protected:
    void SetUp() override
    {
        ExtensionFixture::SetUp();
        // "gadget" lists itself among its eaters, so one object can give both answers: its own
        // blueprint hash is accepted and that of "pebble" is refused.
        WriteBlueprint("gadget", R"(
ObjectData = {
    DoesNotAnimate = true,
    Extensions = {
        EmotionPlatformExtension = {},
        ClickableExtension = { use_zone_one = true },
        EmotionExtension = { emotion = "happy" },
        FlyingExtension = { speed = 3.0 },
        HoldingExtension = {},
        RollingExtension = {},
        PositionExtension = {},
        InternalForceExtension = {},
        EdibleExtension = { Eaters = { "gadget" } },
        WalkingExtension = { speed = 2.0, walking_offset = 8.0 },
        PhysicsExtension = {},
    },
}
)");
        WriteBlueprint("pebble", "ObjectData = { Extensions = { PhysicsExtension = {} } }\n");
    }
    // Runs the text in the object's state; "" on success, else the error message.
    static std::string Run(Object* object, const std::string& text)
    {
        // Each object has its own script state, so globals set by one Run are there for the next
        // Run on the same object.
        LuaTable& script = object->GetScript();
        // The text becomes the body of a function under pcall, which catches errors raised while
        // it runs. The line breaks around it keep a trailing comment in the text from swallowing
        // the closing "end". The outcome goes into the global last_error because locals of the
        // chunk could not be read from C++; tostring covers error values that are not strings.
        const std::string wrapped = "local ok, message = pcall(function()\n" + text +
                                    "\nend)\nlast_error = ok and '' or tostring(message)";
        // pcall cannot catch a syntax error in the text, since the wrapper is then not compiled at
        // all. This separate message keeps such a case from looking like success.
        if (!script.RunString(wrapped.c_str()))
            return "the chunk did not run";
        std::string error;
        script.GetString("last_error", &error);
        return error;
    }
};
} // namespace

TEST_F(LuaLibExtensionsTest, TheLibraryTakesSlotTwo)
{
    LuaLibManager* manager = LuaLibManager::GetInstance();
    // Checked apart from the order below: the slot must be filled, and the list of default
    // libraries must end with it.
    ASSERT_NE(manager->GetLibrary(LuaLibManager::kExtensions), nullptr);
    EXPECT_EQ(LuaLibManager::GetDefaultLibraries().back(), unsigned(LuaLibManager::kExtensions))
        << "installed last, so it registers after the other libraries";
}

// A script reaches every bound method of the nine classes and reads the constants.
TEST_F(LuaLibExtensionsTest, ScriptDrivesEveryClass)
{
    scenes::ExtensionScene scene;
    Object* gadget = scene.Add("gadget", Vector2F(300, 300));
    Object* pebble = scene.Add("pebble", Vector2F(100, 100));
    scene.Start();
    // Gives the gadget's script a second object under the name "other", to be held and to serve as
    // the blueprint that is not an eater.
    ObjectScript::SetGlobalObject(gadget->GetScript(), "other", pebble);
    // The hash is written into the script as a signed 32-bit number, so one with its top bit set
    // becomes negative: 0xFFFFFFFF would read -1. The script passes it to IsEatenBy beside the
    // value of GetBlueprintHash, and both must be accepted.
    const std::string hash = std::to_string(int32_t(HashString("gadget")));
    // The script is one chunk, so the first failed assert ends it and its message appears in the
    // comparison with the empty string. Order matters within it: the pebble is held before the
    // holds are walked, and the final calls on walking follow the settings checked below.
    EXPECT_EQ(Run(gadget, R"(
assert(ClickableExtension.KEY_Null == 0 and ClickableExtension.KEY_LShift == 10)
assert(ClickableExtension.KEY_RShift == 11 and ClickableExtension.KEY_LControl == 12)
assert(ClickableExtension.KEY_RControl == 13)
assert(FlyingExtension.FS_Up == 0 and FlyingExtension.FS_Down == 1 and FlyingExtension.FS_Left == 2)
assert(FlyingExtension.FS_Right == 3 and FlyingExtension.FS_Disabled == 4)
assert(FlyingExtension.FS_Count == 5)
assert(WalkingExtension.WES_Walking == 0 and WalkingExtension.WES_Rise == 1)
assert(WalkingExtension.WES_Falling == 2 and WalkingExtension.WES_Jumping == 3)
assert(WalkingExtension.WES_Standing == 4 and WalkingExtension.WES_Rolling == 5)
assert(WalkingExtension.WES_Inactive == 6)

local platform = this:GetEmotionPlatformExtension()
assert(platform:GetCurrentEmotion() == 0)
assert(platform:MatchesCurrentEmotion() == true)
assert(platform:GetType() == 6)

local clickable = this:GetClickableExtension()
clickable:SetHotkey(ClickableExtension.KEY_RControl)
clickable:SetShowHighlightEffect(false)
clickable:SetShowPointerEffect(false)
clickable:SetShowClickEffect(false)
clickable:SetHighlightOffset(Vector2(4, -6))

assert(this:GetEmotionExtension():RecentlyChanged() == false)

local flying = this:GetFlyingExtension()
flying:SetState(FlyingExtension.FS_Left)
assert(flying:GetState() == FlyingExtension.FS_Left)

local holding = this:GetHoldingExtension()
assert(holding:IsHoldingAny() == false)
assert(holding:IsHolding(other) == false and holding:IsHolding(nil) == false)
holding:HoldObject(other)
assert(holding:IsHolding(other) and holding:IsHoldingAny())
local held = 0
for object in holding:GetHolds() do
    assert(object:GetID() == other:GetID())
    held = held + 1
end
assert(held == 1)
holding:ReleaseAll()
assert(holding:IsHoldingAny() == false)

assert(this:GetRollingExtension():IsRolling() == false)

local position = this:GetPositionExtension()
position:SetIsBackground(true)
position:SetIsForeground(false)
assert(position:IsBackground() and not position:IsForeground())

local force = this:GetInternalForceExtension()
force:SetCounteractCoefficient(fixed_float(0.5))
assert(force:GetCounteractCoefficient() == fixed_float(0.5))

local edible = this:GetEdibleExtension()
assert(edible:GetEaten() == false)
assert(edible:IsEatenBy(this:GetBlueprintHash()))
assert(edible:IsEatenBy()" + hash + R"())
assert(not edible:IsEatenBy(other:GetBlueprintHash()))

local walking = this:GetWalkingExtension()
walking:SetNoWalkFrame(2)
walking:SetWalkSpeed(fixed_float(1.5))
walking:Reset()
assert(walking:GetState() == WalkingExtension.WES_Falling)
walking:StartWalking()
walking:StopWalking()
walking:DelayLanding()
walking:CancelPreviousForces()
walking:SetAltStandingMotionOn(true)
walking:SetActive(false)
assert(walking:GetState() == WalkingExtension.WES_Inactive)
walking:SetActive(true)
)"),
              "");
    // From here the extensions themselves are asked, so a binding whose setter and getter agree
    // only with each other would not pass.
    auto& clickable = *gadget->GetExtension<ClickableExtension>();
    EXPECT_EQ(clickable.GetHotkey(), KEY_RControl);
    EXPECT_FALSE(clickable.GetShowClickEffect());
    EXPECT_EQ(clickable.GetHighlightOffset(), Vector2F(4, -6));
    EXPECT_EQ(gadget->GetExtension<FlyingExtension>()->GetState(), FS_Left);
    EXPECT_TRUE(gadget->GetExtension<PositionExtension>()->IsBackground());
    EXPECT_EQ(gadget->GetExtension<InternalForceExtension>()->GetCounteractCoefficient(),
              Fixed(0.5));
    const auto& walking = *gadget->GetExtension<WalkingExtension>();
    // The script passed frame 2 and the record holds 1: the number is stored one lower than the
    // script gives it.
    EXPECT_EQ(walking.GetRecord().noWalkFrames, std::vector<int32_t>{1});
    // The table holds 1.5 alone, so SetWalkSpeed replaced the blueprint's 2.0 and did not append
    // to it; the value also outlasted the Reset and the SetActive calls that came later in the
    // script.
    EXPECT_EQ(walking.GetRecord().speedTable, std::vector<Fixed>{Fixed(1.5)});
}

// Values out of range and arguments of the wrong kind are script errors that leave the
// extension as it was; an extension kept after its object was deleted is an error too.
TEST_F(LuaLibExtensionsTest, WrongArgumentsAreScriptErrors)
{
    scenes::ExtensionScene scene;
    Object* gadget = scene.Add("gadget", Vector2F(300, 300));
    scene.Start();
    // A line of script and a part of the error message it must cause. Where a number is refused
    // the part tells the rule, otherwise it names the method or the start of its name.
    struct Case
    {
        const char* call;
        const char* message;
    };
    // The numbers sit just outside the limits: 101 and -1 for a hotkey from 0 to 100, while 2.5 is
    // inside them but not whole. State 5 equals FS_Count, a constant that scripts can read but
    // that is no state. The call written with a dot passes no object, so the method has no
    // extension to work on.
    const Case cases[] = {
        {"this:GetClickableExtension():SetHotkey(101)", "must be an integer from 0 to 100"},
        {"this:GetClickableExtension():SetHotkey(-1)", "must be an integer from 0 to 100"},
        {"this:GetClickableExtension():SetHotkey(2.5)", "must be an integer"},
        {"this:GetClickableExtension():SetHotkey('shift')", "SetHotkey"},
        {"this:GetClickableExtension():SetHotkey()", "SetHotkey"},
        {"this:GetFlyingExtension():SetState(5)", "must be an integer from 0 to 4"},
        {"this:GetFlyingExtension():SetState(-1)", "must be an integer from 0 to 4"},
        {"this:GetFlyingExtension():SetState(nil)", "SetState"},
        {"this:GetHoldingExtension():HoldObject(nil)", "HoldObject"},
        {"this:GetHoldingExtension():HoldObject(5)", "HoldObject"},
        {"this:GetHoldingExtension():HoldObject(this:GetWalkingExtension())", "HoldObject"},
        {"this:GetWalkingExtension().StartWalking()", "StartWalking"},
        {"this:GetEdibleExtension():IsEatenBy('x')", "IsEatenBy"},
        {"this:GetInternalForceExtension():SetCounteractCoefficient({})", "SetCounteract"},
        {"this:GetClickableExtension():SetHighlightOffset(3)", "SetHighlightOffset"},
    };
    for (const Case& c : cases)
    {
        const std::string error = Run(gadget, c.call);
        // A call that raises no error returns an empty string, in which no message can be found,
        // so wrongly accepted arguments fail here too.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.call << " gave: " << error;
    }
    // Looked at once after all cases: the hotkey, the flying state and the list of holds must
    // still have the values they started with, so no refused call may have written anything.
    EXPECT_EQ(gadget->GetExtension<ClickableExtension>()->GetHotkey(), KEY_Null);
    EXPECT_EQ(gadget->GetExtension<FlyingExtension>()->GetState(), FS_Disabled);
    EXPECT_FALSE(gadget->GetExtension<HoldingExtension>()->IsHoldingAny());

    // An extension kept by another state outlives its object only as an error.
    ObjectManager& objects = *ObjectManager::GetInstance();
    // Created through the manager and not through the scene, so the test itself decides when the
    // two objects are removed.
    Object* doomed = objects.CreateObject("gadget");
    Object* keeper = objects.CreateObject("pebble");
    ASSERT_TRUE(doomed && keeper);
    ObjectScript::SetGlobalObject(keeper->GetScript(), "doomed", doomed);
    // "kept" is deliberately not local: as a global of the keeper's state it lasts beyond this Run
    // and is still there once its object has gone.
    EXPECT_EQ(Run(keeper, "kept = doomed:GetHoldingExtension()"), "");
    objects.RemoveObject(doomed);
    // The script still has its value, but the object behind it was removed, so the call must end
    // in a script error and not reach the deleted extension.
    EXPECT_NE(Run(keeper, "kept:IsHoldingAny()").find("no longer exists"), std::string::npos);
    objects.RemoveObject(keeper);
}
