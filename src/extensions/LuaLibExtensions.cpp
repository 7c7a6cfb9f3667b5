// The "Extensions" library: nine extension classes bound through the script bridge.
#include "extensions/LuaLibExtensions.h"

#include "extensions/ClickableExtension.h"
#include "extensions/EdibleExtension.h"
#include "extensions/EmotionExtension.h"
#include "extensions/EmotionPlatformExtension.h"
#include "extensions/FlyingExtension.h"
#include "extensions/HoldingExtension.h"
#include "extensions/InternalForceExtension.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/PositionExtension.h"
#include "extensions/RollingExtension.h"
#include "extensions/WalkingExtension.h"
#include "object/Object.h"
#include "script/Bind.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"

#include <vector>

namespace
{
// Script arguments that reach engine state are checked here; a value out of range is the
// bridge's argument error ("... must be an integer from low to high").
void SetHotkey(ClickableExtension& clickable, Script::Integer key)
{
    // The check runs on the script's own number before the narrowing to int, so a huge value can't
    // wrap round into a valid key. KeyCount itself is already refused.
    clickable.SetHotkey(static_cast<int>(key.In(0, ClickableExtension::KeyCount - 1)));
}

void SetFlyingState(FlyingExtension& flying, Script::Integer state)
{
    // Both ends are accepted. A state placed after FS_Disabled in the enum would be refused here
    // until this bound moves with it.
    flying.SetState(static_cast<uint32_t>(state.In(FS_Up, FS_Disabled)));
}

unsigned GetFlyingState(const FlyingExtension& flying)
{
    return flying.GetState();
}

unsigned GetWalkingState(const WalkingExtension& walking)
{
    // Handed over as a plain number so that scripts can compare it with the WES_ constants, which
    // are bound as ints below.
    return static_cast<unsigned>(walking.GetState());
}

unsigned GetPlatformEmotion(const EmotionPlatformExtension& platform)
{
    return static_cast<unsigned>(platform.GetCurrentEmotion());
}

// A blueprint hash as scripts have it: unsigned from GetBlueprintHash, or signed from
// World_HashString; both name the same 32 bits.
bool IsEatenBy(const EdibleExtension& edible, Script::Integer hash)
{
    // The range joins those of int32 and uint32, since either form may arrive; the cast brings
    // them together. For example, -1 and 4294967295 both become 0xFFFFFFFF.
    return edible.IsEatenBy(static_cast<uint32_t>(hash.In(-2147483648.0, 4294967295.0)));
}

// Takes a reference, so the extension is always handed the address of an actual object. IsHolding
// below takes a pointer instead and passes on whatever it gets, null included.
void HoldObject(HoldingExtension& holding, Object& object)
{
    holding.HoldObject(&object);
}

bool IsHolding(const HoldingExtension& holding, const Object* object)
{
    return holding.IsHolding(object);
}

// Binds the base class first, since each later class names it as its parent. The quoted names are
// what scripts call, so changing one breaks the scripts that use it, while a C++ method can be
// renamed freely behind its string. PhysicsExtension is not bound here; its reports reach scripts
// through PushCollisionReports.
void RegisterExtensionClasses(lua_State* L)
{
    constexpr Script::Checks checks = Script::Checks::kNamed;
    Script::Class<ObjectExtensionBase>(L, "ObjectExtension", checks)
        .Weak<&ObjectExtensionBase::GetHandle>()
        .Def<&ObjectExtensionBase::GetType>("GetType");

    Script::Class<EmotionPlatformExtension, ObjectExtensionBase>(L, "EmotionPlatformExtension",
                                                                 checks)
        .Def<&GetPlatformEmotion>("GetCurrentEmotion")
        .Def<&EmotionPlatformExtension::MatchesCurrentEmotion>("MatchesCurrentEmotion");

    // Only a few keys get names. SetHotkey takes any number from 0 to KeyCount - 1, so a script
    // can still choose another key by its number.
    Script::Class<ClickableExtension, ObjectExtensionBase>(L, "ClickableExtension", checks)
        .Def<&SetHotkey>("SetHotkey")
        .Def<&ClickableExtension::SetShowHighlightEffect>("SetShowHighlightEffect")
        .Def<&ClickableExtension::SetShowPointerEffect>("SetShowPointerEffect")
        .Def<&ClickableExtension::SetShowClickEffect>("SetShowClickEffect")
        .Def<&ClickableExtension::SetHighlightOffset>("SetHighlightOffset")
        .Constant("KEY_Null", int(KEY_Null))
        .Constant("KEY_LShift", int(KEY_LShift))
        .Constant("KEY_RShift", int(KEY_RShift))
        .Constant("KEY_LControl", int(KEY_LControl))
        .Constant("KEY_RControl", int(KEY_RControl));

    Script::Class<EmotionExtension, ObjectExtensionBase>(L, "EmotionExtension", checks)
        .Def<&EmotionExtension::RecentlyChanged>("RecentlyChanged");

    // SetState is bound to the wrapper above, not to the class's own method; binding the method
    // directly would let a script's number through without the range check.
    Script::Class<FlyingExtension, ObjectExtensionBase>(L, "FlyingExtension", checks)
        .Def<&SetFlyingState>("SetState")
        .Def<&GetFlyingState>("GetState")
        .Constant("FS_Up", int(FS_Up))
        .Constant("FS_Down", int(FS_Down))
        .Constant("FS_Left", int(FS_Left))
        .Constant("FS_Right", int(FS_Right))
        .Constant("FS_Disabled", int(FS_Disabled))
        .Constant("FS_Count", int(FS_Count));

    Script::Class<HoldingExtension, ObjectExtensionBase>(L, "HoldingExtension", checks)
        .Def<&IsHolding>("IsHolding")
        .Def<&HoldingExtension::IsHoldingAny>("IsHoldingAny")
        .Def<&HoldObject>("HoldObject")
        .Range<&HoldingExtension::GetHolds>("GetHolds")
        .Def<&HoldingExtension::ReleaseAll>("ReleaseAll");

    Script::Class<RollingExtension, ObjectExtensionBase>(L, "RollingExtension", checks)
        .Def<&RollingExtension::IsRolling>("IsRolling");

    Script::Class<PositionExtension, ObjectExtensionBase>(L, "PositionExtension", checks)
        .Def<&PositionExtension::IsForeground>("IsForeground")
        .Def<&PositionExtension::IsBackground>("IsBackground")
        .Def<&PositionExtension::SetIsForeground>("SetIsForeground")
        .Def<&PositionExtension::SetIsBackground>("SetIsBackground");

    Script::Class<InternalForceExtension, ObjectExtensionBase>(L, "InternalForceExtension", checks)
        .Def<&InternalForceExtension::GetCounteractCoefficient>("GetCounteractCoefficient")
        .Def<&InternalForceExtension::SetCounteractCoefficient>("SetCounteractCoefficient");

    Script::Class<EdibleExtension, ObjectExtensionBase>(L, "EdibleExtension", checks)
        .Def<&EdibleExtension::GetEaten>("GetEaten")
        .Def<&IsEatenBy>("IsEatenBy");

    // Scripts know ResetWalking under the shorter name "Reset".
    Script::Class<WalkingExtension, ObjectExtensionBase>(L, "WalkingExtension", checks)
        .Def<&WalkingExtension::SetNoWalkFrame>("SetNoWalkFrame")
        .Def<&WalkingExtension::SetWalkSpeed>("SetWalkSpeed")
        .Def<&WalkingExtension::StopWalking>("StopWalking")
        .Def<&WalkingExtension::StartWalking>("StartWalking")
        .Def<&WalkingExtension::DelayLanding>("DelayLanding")
        .Def<&WalkingExtension::ResetWalking>("Reset")
        .Def<&WalkingExtension::CancelPreviousForces>("CancelPreviousForces")
        .Def<&WalkingExtension::SetActive>("SetActive")
        .Def<&GetWalkingState>("GetState")
        .Def<&WalkingExtension::SetAltStandingMotionOn>("SetAltStandingMotionOn")
        .Constant("WES_Walking", int(WES_Walking))
        .Constant("WES_Rise", int(WES_Rise))
        .Constant("WES_Falling", int(WES_Falling))
        .Constant("WES_Jumping", int(WES_Jumping))
        .Constant("WES_Standing", int(WES_Standing))
        .Constant("WES_Rolling", int(WES_Rolling))
        .Constant("WES_Inactive", int(WES_Inactive));
}

class LuaLibExtensions : public LuaLib<LuaLibExtensions>
{
public:
    // The table serves only to reach its Lua state; the classes are bound through that state.
    void Register(LuaTable& table) override { RegisterExtensionClasses(table.GetState()); }
};
} // namespace

void InstallLuaLibExtensions(LuaLibManager& libraries)
{
    // Ownership of the new library passes to the manager.
    libraries.SetLibrary(std::make_unique<LuaLibExtensions>(), LuaLibManager::kExtensions);
}

void InstallLuaLibExtensions()
{
    // A call made before the registry exists is dropped without a message, so the registry has to
    // be created first.
    if (LuaLibManager* manager = LuaLibManager::GetInstance())
        InstallLuaLibExtensions(*manager);
}

void PushCollisionReports(lua_State* L, Object* object)
{
    // A null object and one without the extension take the same path: the vector stays empty, but
    // an iterator is still pushed, so the script's loop runs zero times instead of failing on a
    // missing value.
    auto* physics = object ? object->GetExtension<PhysicsExtension>() : nullptr;
    std::vector<WorldCollisionReport> reports;
    if (physics)
    {
        // Reading has a side effect: it sets the flag that lets the next ClearCollisionReports
        // empty the kept list. Until a script reads them, kept reports pile up from step to step.
        // The result refers to the extension's own list, hence the copy on the next line.
        const PhysicsExtension::KeptReports& kept = physics->ReadCollisionReports();
        reports.assign(kept.begin(), kept.end());
    }
    // The iterator walks its own copy: the script may remove the object (and its reports)
    // inside the loop.
    using Reports = std::vector<WorldCollisionReport>;
    using State = Script::detail::RangeState<Reports::const_iterator, Reports>;
    Script::detail::PushRangeState<State>(
        L, 0,
        [&](void* memory)
        {
            // The vector moves to its final place first, and the iterators are then taken from the
            // container stored beside them. With three reports, current starts at the first and
            // end lies past the third; with none the two are equal.
            auto* state = new (memory) State{std::move(reports), {}, {}};
            state->current = state->container.cbegin();
            state->end = state->container.cend();
        });
}
