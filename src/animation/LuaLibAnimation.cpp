// The script library "Animation": animations, motions and motion models as weak objects.
#include "animation/LuaLibAnimation.h"

#include "animation/MotionModel.h"
#include "script/Bind.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"

namespace Anim
{
namespace
{
// Frame indices count from 1 for scripts, from 0 for the engine.
double GetCurrentFrameIndex(const Animation& animation)
{
    return double(animation.GetCurrentFrame()) + 1.0;
}

// Runs before FrameCount() serves as an upper bound: with no frames there is no index to accept,
// and the script gets this message instead of a complaint about its number.
void CheckHasFrames(const Animation& animation)
{
    if (animation.FrameCount() == 0)
        throw Script::ArgumentError("the animation has no frames");
}

void SetCurrentFrameIndex(Animation& animation, Script::Integer n)
{
    CheckHasFrames(animation);
    // The bound is applied before 1 is taken off, so the subtraction cannot go below 0. With 5
    // frames, 1 to 5 become engine frames 0 to 4.
    animation.SetCurrentFrame(static_cast<uint32_t>(n.In(1, animation.FrameCount()) - 1));
}

// First and last count from 0 here, unlike the frame-index methods.
void AddDistortion(Animation& animation, Script::Integer first, Script::Integer last,
                   Script::Integer time)
{
    CheckHasFrames(animation);
    const double lastFrame = double(animation.FrameCount()) - 1;
    const long long from = first.In(0, lastFrame);
    // The lower bound is the first frame already accepted, which keeps the pair in order. With 10
    // frames and a first of 4, the last may be 4 to 9.
    const long long to = last.In(double(from), lastFrame);
    // These bounds are the range of a 32-bit int, so the cast to int below keeps the value.
    const long long steps = time.In(-2147483648.0, 2147483647.0);
    animation.AddDistortion(uint32_t(from), uint32_t(to), Fixed(static_cast<int>(steps)));
}

// Takes the handle itself, not a reference to the object, so a script can still ask after the
// object has been deleted.
template <class T> bool IsValid(Util::WeakHandle<T> handle)
{
    return handle.Get() != nullptr;
}

class LuaLibAnimation : public LuaLib<LuaLibAnimation>
{
public:
    void Register(LuaTable& table) override
    {
        lua_State* L = table.GetState();
        if (!L)
            return;
        using Script::Checks;
        Script::Class<Animation>(L, "Animation", Checks::kNamed)
            .Weak<&Animation::GetHandle>()
            .Def<&GetCurrentFrameIndex>("GetCurrentFrameIndex")
            .Def<&Animation::FrameCount>("FrameCount")
            .Def<&SetCurrentFrameIndex>("SetCurrentFrameIndex")
            .Def<&AddDistortion>("AddDistortion")
            .Def<&Animation::ClearDistortions>("ClearDistortions")
            .Def<&IsValid<Animation>>("IsValid");
        // GetCurrentAnim returns a plain pointer, which the bridge hands to the script as a weak
        // Animation, so keeping it does not keep the animation alive.
        Script::Class<Motion>(L, "Motion", Checks::kNamed)
            .Weak<&Motion::GetHandle>()
            .Def<&Motion::GetCurrentAnimName>("GetCurrentAnimName")
            .Def<&Motion::GetCurrentAnim>("GetCurrentAnim")
            .Def<&IsValid<Motion>>("IsValid");
        Script::Class<MotionModel>(L, "MotionModel", Checks::kNamed)
            .Weak<&MotionModel::GetHandle>()
            .Def<&MotionModel::GetCurrentMotion>("GetCurrentMotion")
            .Def<&MotionModel::GetCurrentMotionName>("GetCurrentMotionName")
            .Def<&MotionModel::GetDefaultMotionName>("GetDefaultMotionName")
            .Def<&MotionModel::GetMotion>("GetMotion")
            .Def<&MotionModel::PushMotion>("PushMotion")
            .Def<&MotionModel::ClearMotions>("ClearMotions")
            .Def<&MotionModel::SetDefaultMotion>("SetDefaultMotion")
            .Def<&MotionModel::PopMotion>("PopMotion")
            .Def<&IsValid<MotionModel>>("IsValid");
    }
};

// Null becomes an empty handle here, because GetHandle is a member function and cannot be called
// through a null pointer.
template <class T> void PushChecked(lua_State* L, T* object)
{
    Script::PushHandle(L, object ? object->GetHandle() : Util::WeakHandle<T>());
}
} // namespace

void PushAnimation(lua_State* L, Animation* animation)
{
    PushChecked(L, animation);
}

void PushMotion(lua_State* L, Motion* motion)
{
    PushChecked(L, motion);
}

void PushMotionModel(lua_State* L, MotionModel* model)
{
    PushChecked(L, model);
}
} // namespace Anim

void InstallLuaLibAnimation(LuaLibManager& libraries)
{
    // The manager takes ownership of the library through the unique_ptr.
    libraries.SetLibrary(std::make_unique<Anim::LuaLibAnimation>(), LuaLibManager::kAnimation);
}

void InstallLuaLibAnimation()
{
    if (LuaLibManager* manager = LuaLibManager::GetInstance())
        InstallLuaLibAnimation(*manager);
}
