// The object extension: a game object shown in a widget.
#include "gui/ObjectExt.h"

#include "animation/Motion.h"
#include "animation/MotionModel.h"
#include "gui/GUIScreen.h"
#include "math/Fixed.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "object/ObjectRandomScope.h"
#include "object/ObjectStore.h"
#include "physics/Model.h"
#include "script/LuaTable.h"
#include "util/Log.h"

#include <algorithm>
#include <cstring>

namespace
{
// How many distortion records a click may leave on the animation it lengthens: one.
void LengthenLastFrame(Anim::Animation* animation)
{
    const uint32_t n = animation->FrameCount();
    // Without this test n - 1 would wrap round to the largest uint32_t. Frames count from 0, so
    // for 12 frames the record covers frame 11 alone.
    if (n == 0)
        return;
    animation->ClearDistortions();
    animation->AddDistortion(n - 1, n - 1, Fixed(5));
}

// Null when the model, its motion or the animation is missing, so callers need a single test.
Anim::Animation* CurrentAnimation(const Anim::MotionModel* model)
{
    const Anim::Motion* motion = model ? model->GetCurrentMotion() : nullptr;
    return motion ? motion->GetCurrentAnim() : nullptr;
}
} // namespace

ObjectExt::ObjectExt(Widget* owner) : WidgetExtTempl(owner) {}

ObjectExt::~ObjectExt()
{
    // The listeners go first, so that nothing set off by removing the object can reach them.
    m_motionFinished.DisconnectAll();
    SetObject(nullptr);
}

bool ObjectExt::Load(LuaTable& table)
{
    table.GetBool("hit_region", &m_hitRegion);
    table.GetBool("mouse_events", &m_mouseEvents);
    std::string name;
    if (table.GetRawString("object", &name))
    {
        // The widget takes the object's size only when the object could be made. A failure is just
        // logged: the size stays, and Load still succeeds.
        if (const Object* object = MakeObject(name.c_str()))
            m_owner->SetSize(object->GetWidth().ToFloat(), object->GetHeight().ToFloat());
        else
            Warning("ObjectExt '%s': the object '%s' could not be made.",
                    m_owner->GetName().c_str(), name.c_str());
    }
    table.GetFloat("alpha", &m_alpha);
    return true;
}

Object* ObjectExt::MakeObject(const char* blueprint)
{
    ObjectManager* manager = ObjectManager::GetInstance();
    // Created on first need. A widget that only gets objects through SetObject has no store, which
    // is why SetObject tests m_made before asking it.
    if (manager && !m_made)
        m_made = std::make_unique<ObjectStore>();
    // Made before the previous one goes: it takes the GUID after the one still shown.
    Object* object = manager ? manager->CreateObject(blueprint, *m_made) : nullptr;
    if (object)
        Object::SetGUIDAfter(object, kFirstGuid);
    // Runs after a failure too: a null object here drops the one shown before.
    SetObject(object);
    return object;
}

void ObjectExt::SetObject(Object* object)
{
    // Only an object made by this extension is removed; one handed in from outside stays with its
    // owner. Setting the object already shown keeps it alive.
    if (Object* previous = m_object.Get(); previous && previous != object && m_made)
        if (m_made->Owns(previous))
            m_made->Remove(previous);
    m_object = object ? object->GetHandle() : ObjectHandle();
    if (!object)
        return;
    // From here on the widget drives the object: Update forces its position and ticks it, so its
    // physics and its own updating are switched off.
    if (Model* model = object->GetModel())
        model->DisablePhysics();
    object->SetUpdate(false);
    // A shown object never lights up as a level object does (no editor highlight effect).
    object->SetShownInWidget(true);
    // An object a widget shows is made for showing: it may wear its blueprint's shown looks.
    object->AddShownLooks();
}

// The callback serves one finished motion: its connection waits in m_pending until Update has
// emitted the signal, then is cut. While one waits, OnEvent plays no hover motions.
void ObjectExt::ConnectMotionFinished(std::function<void(const char*)> callback)
{
    m_pending.push_back(m_motionFinished.Connect(std::move(callback)));
}

void ObjectExt::SetDefaultMotion(const char* name)
{
    if (Object* object = m_object.Get())
        if (Anim::MotionModel* model = object->GetMotionModel())
            model->SetDefaultMotion(name);
}

const char* ObjectExt::GetDefaultMotionName() const
{
    const Object* object = m_object.Get();
    const Anim::MotionModel* model = object ? object->GetMotionModel() : nullptr;
    return model ? model->GetDefaultMotionName() : "";
}

void ObjectExt::PushMotionIfDifferent(const char* name, bool loop, bool hold)
{
    Object* object = m_object.Get();
    Anim::MotionModel* model = object ? object->GetMotionModel() : nullptr;
    // Asking for the current motion again does not restart it. Callers that want a restart clear
    // the motions first.
    if (!model || std::strcmp(model->GetCurrentMotionName(), name) == 0)
        return;
    // Animation picks draw from the object's own sequence, never the simulation's.
    ObjectRandomScope scope(object);
    model->PushMotion(name, loop, hold);
}

bool ObjectExt::HitTest(const Vector2& point) const
{
    const Object* object = m_object.Get();
    if (!object)
        return false;
    // The point is relative to the widget, while the object is tested in screen coordinates: (5,
    // 5) in a widget at (100, 50) becomes (105, 55).
    const Vector2 w = m_owner->GetScreenPosition();
    return object->ContainsPoint(Vector2F(Fixed(w.x + point.x), Fixed(w.y + point.y)), Fixed(0));
}

void ObjectExt::PlayHoverMotion(const char* name, bool loop, bool hold)
{
    Object* object = m_object.Get();
    Anim::MotionModel* model = object ? object->GetMotionModel() : nullptr;
    if (!model)
        return;
    // An "exit" only undoes an "enter". ModalExt sends UIE_Reset to each child it activates, and
    // without this test that would play "exit" on objects the cursor had never entered.
    if (std::strcmp(name, "exit") == 0 && std::strcmp(model->GetCurrentMotionName(), "enter") != 0)
        return;
    // Tested before ClearMotions, so an object without this motion keeps the one it is playing.
    if (!model->GetMotion(name))
        return;
    // The frame and the length must be read before ClearMotions takes the current motion away.
    const Anim::Animation* before = CurrentAnimation(model);
    const float e = before ? float(before->GetCurrentFrame()) : 0.0f;
    // At least 1, as it is a divisor below. With no earlier animation, e = 0 and f = 1 give a
    // start at frame 0.
    const float f = before && before->FrameCount() > 0 ? float(before->FrameCount()) : 1.0f;
    ObjectRandomScope scope(object);
    model->ClearMotions();
    PushMotionIfDifferent(name, loop, hold);
    if (Anim::Animation* now = CurrentAnimation(model); now && now->FrameCount() > 0)
    {
        // An "exit" that interrupts an "enter" starts at the mirrored point.
        const float g = float(now->FrameCount());
        // An "enter" of 10 frames left at frame 3 starts a 10-frame "exit" at int(9 * (1 - 4 /
        // 10)) = 5. Left at its last frame, 9, it starts "exit" at 0 and plays it in full.
        const int frame = int((g - 1.0f) * (1.0f - (e + 1.0f) / f));
        // Clamped while still signed: a negative frame cast to uint32_t would become a huge index.
        now->SetCurrentFrame(uint32_t(std::clamp(frame, 0, int(now->FrameCount()) - 1)));
    }
}

void ObjectExt::PlayClickMotion()
{
    Object* object = m_object.Get();
    Anim::MotionModel* model = object ? object->GetMotionModel() : nullptr;
    if (!model || !model->GetMotion("click"))
        return;
    ObjectRandomScope scope(object);
    // Lets a second click start "click" afresh; while it was still current, PushMotionIfDifferent
    // would return without doing anything.
    model->ClearMotions();
    PushMotionIfDifferent("click", false, true);
    // Bounded: each click replaces the record instead of adding one more.
    if (Anim::Animation* now = CurrentAnimation(model))
        LengthenLastFrame(now);
}

bool ObjectExt::OnEvent(const UIEvent& event)
{
    if (!m_mouseEvents)
        return false;
    // While a callback waits for a motion to finish, hover events must not replace that motion. A
    // button press still gets through to the test below. Each path returns false, so the event is
    // not reported as taken.
    if (m_pending.empty())
    {
        switch (event.type)
        {
        case UIE_Release:
        case UIE_DragEnd:
        case UIE_Drop:
        case UIE_GainFocus:
        case UIE_RegainFocus:
            return false;
        case UIE_CursorEnter:
            PlayHoverMotion("enter", false, true);
            return false;
        case UIE_CursorLeave:
        case UIE_Reset:
            PlayHoverMotion("exit", false, false);
            return false;
        default:
            break;
        }
    }
    if (event.input.type == IET_ButtonDown && event.input.button == 1)
        PlayClickMotion();
    return false;
}

void ObjectExt::Render(const Vector2&)
{
    if (Object* object = m_object.Get())
        object->Render(m_alpha, 0.0f, 1.0f);
}

void ObjectExt::Update(float dt)
{
    Object* object = m_object.Get();
    if (!object)
        return;
    const float sx = object->GetScale().x.ToFloat(), sy = object->GetScale().y.ToFloat();
    // A scale of 0 counts as 1, so the hit rectangle does not shrink to nothing.
    const float kx = sx != 0.0f ? sx : 1.0f, ky = sy != 0.0f ? sy : 1.0f;
    Vector2 tl, br;
    Vector2F lo, hi;
    // The first source that exists sets the rectangle: the custom image, then the model's bounds,
    // then the current animation frame.
    if (const Sprite* image = object->GetCustomImage())
    {
        const Vector2 o = image->GetOffset();
        // The offset is the object's origin inside the image: 64 x 32 with offset (32, 16) gives
        // corners (-32, -16) and (32, 16).
        tl = Vector2(-o.x, -o.y);
        br = Vector2(float(image->GetWidth()) - o.x, float(image->GetHeight()) - o.y);
    }
    else if (object->GetModel() && object->GetModel()->GetBounds(lo, hi))
    {
        tl = Vector2(lo.x.ToFloat(), lo.y.ToFloat());
        br = Vector2(hi.x.ToFloat(), hi.y.ToFloat());
    }
    else if (const SpritePtr frame = object->GetCurrentFrame())
    {
        const Vector2 o = frame->GetOffset();
        tl = Vector2(-o.x, -o.y);
        br = Vector2(float(frame->GetWidth()) - o.x, float(frame->GetHeight()) - o.y);
    }
    m_owner->SetHitRect(Vector2(tl.x * kx, tl.y * ky), Vector2(br.x * kx, br.y * ky));

    const Vector2 s = m_owner->GetScreenPosition();
    const Vector2F at(Fixed(s.x), Fixed(s.y));
    if (!(object->GetPosition() == at))
        object->ForcePosition(at);
    // Ticked before the test below, so a motion that ends in this tick is reported in the same
    // update.
    object->Tick(Fixed(dt));
    const Anim::MotionModel* model = object->GetMotionModel();
    if (!m_pending.empty() && model && model->HasAnimationFinished())
    {
        std::vector<Util::Connection> pending;
        // Emptied before the signal runs: a callback that connects a new one puts it into the
        // fresh list, and the loop below does not cut it off.
        pending.swap(m_pending);
        GUIScreen::Guard guard(GetScreen());
        // Copied, because a callback may change the motion or the object while the name is still
        // in use.
        const std::string motion = model->GetCurrentMotionName();
        m_motionFinished.Emit(motion.c_str());
        for (Util::Connection& c : pending)
            c.Disconnect();
    }
}

void ObjectExt::GrowBounds()
{
    const Object* object = m_object.Get();
    const SpritePtr frame = object ? object->GetCurrentFrame() : nullptr;
    if (!frame)
        return;
    const float sx = object->GetScale().x.ToFloat(), sy = object->GetScale().y.ToFloat();
    const float kx = sx != 0.0f ? sx : 1.0f, ky = sy != 0.0f ? sy : 1.0f;
    const Vector2 o = frame->GetOffset();
    const Vector2 tl(-o.x * kx, -o.y * ky);
    const Vector2 br((float(frame->GetWidth()) - o.x) * kx, (float(frame->GetHeight()) - o.y) * ky);
    const Vector2& otl = m_owner->GetHitTopLeft();
    const Vector2& obr = m_owner->GetHitBottomRight();
    // The union of the old rectangle and the frame, so it only grows: (-10, -10) to (10, 10) with
    // a frame from (-32, -5) to (32, 5) gives (-32, -10) to (32, 10). The next Update with an
    // object sets the hit rectangle anew, but leaves the width and height set below.
    const Vector2 a(std::min(tl.x, otl.x), std::min(tl.y, otl.y));
    const Vector2 b(std::max(br.x, obr.x), std::max(br.y, obr.y));
    m_owner->SetHitRect(a, b);
    m_owner->SetWidth(std::max(m_owner->GetWidth(), br.x - tl.x));
    m_owner->SetHeight(std::max(m_owner->GetHeight(), br.y - tl.y));
}
