// Game object: lifecycle, script calls, body forwarding, start state and save tables.
#include "object/Object.h"

#include "animation/Animation.h"
#include "animation/MotionModel.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/ResourceAccess.h"
#include "graphicsengine/Sprite.h"
#include "math/FixedMath.h"
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LevelRunning.h"
#include "object/ObjectBlueprint.h"
#include "object/ObjectExtension.h"
#include "object/ObjectHooks.h"
#include "object/ObjectRandomScope.h"
#include "object/ObjectScript.h"
#include "physics/BitMask.h"
#include "physics/Constraint.h"
#include "physics/MaskQueries.h"
#include "physics/Model.h"
#include "physics/Particle.h"
#include "physics/PhysicsWorld.h"
#include "script/LuaTable.h"
#include "util/CachePrefetch.h"
#include "util/Log.h"

#include <algorithm>
#include <cmath>

namespace
{
// Runs a game object through its life: it loads the blueprint's script into a Lua state of its
// own, builds the motion model and extensions from the ObjectData table, and enters the body into
// the physics world. After that, ticks move data from the body to the cached facing, then through
// animation, script and extensions. The facing is a copy of the body's, so methods here that turn
// or move the body read it again. Script calls and other work that may draw random numbers run
// inside an ObjectRandomScope for this object. InitScript or CopyFrom has to succeed before
// updates, saving or loading mean anything, since they set the flags and the extension order the
// other methods rely on.
constexpr uint32_t SeedOffset = 91648253u;

// Counts up from 1 and never hands a number out again, unlike GUIDs, which return to the pool and
// are reused. 0 is never given out.
uint64_t NextSerial()
{
    static uint64_t serial = 0;
    return ++serial;
}

// A Fixed field of the current table; false (value untouched) when missing or not a number.
bool GetFixed(LuaTable& table, const char* key, Fixed& out)
{
    int64_t raw = 0;
    if (!table.GetFixedRaw(key, &raw))
        return false;
    out = Fixed::FromRaw(raw);
    return true;
}

// GetName returns a reference, so the empty name needs storage that outlives the call.
const std::string& EmptyName()
{
    static const std::string empty;
    return empty;
}
} // namespace

// One shared set, created on first use; callers install a hook by assigning through the reference.
ObjectHooks& GetObjectHooks()
{
    static ObjectHooks hooks;
    return hooks;
}

// Stores the GUID without taking it from the pool; SetGUID is what goes through the pool. The
// script state exists from here on, but holds no script until InitScript runs.
Object::Object(int guid)
    : m_facing(Fixed(1), Fixed(0)), m_seed(static_cast<uint32_t>(guid) + SeedOffset),
      m_scale(Fixed(1), Fixed(1)), m_body(std::make_unique<Model>(guid, Vector2F())),
      m_script(std::make_unique<LuaTable>()), m_guid(guid), m_serial(NextSerial())
{
    ObjectScript::CreateState(*m_script);
}

// Tears down in a fixed order: callbacks first, while handles still find the object, then the
// handles, the extensions, the model, the script state and last the body. Each callback is copied
// before it is called, because a connection made inside it can reallocate the list.
Object::~Object()
{
    // Indexed: a callback may connect or disconnect others while the signal fires.
    for (size_t i = 0; i < m_destroyedSignal.size(); ++i)
        if (std::function<void()> callback = m_destroyedSignal[i].second)
            callback();
    // Handles see the object gone before any part of it is torn down.
    m_life.Kill();
    ClearExtensions();
    // Script handles to the model expire with it; the state closes after.
    m_motionModel.reset();
    m_script.reset();
    // Has to come before the body is released, since the world is given pointers to the body's
    // constraint and particles.
    RemoveFromPhysics();
    m_body.reset();
    ObjectRandomScope::Forget(this);
}

// The order is emptied together with the slots, so it keeps no ids of extensions that are gone.
void Object::ClearExtensions()
{
    for (std::unique_ptr<ObjectExtensionBase>& extension : m_extensions)
        extension.reset();
    m_updateOrder.clear();
}

// Builds the object from its blueprint, and may run again on the same object. Returns false when
// there is no blueprint, the script fails to run or it defines no ObjectData. CopyFrom passes
// false for withExtensions because it clones the source's extensions instead.
bool Object::InitScript(const ObjectBlueprint* blueprint, bool withExtensions)
{
    gfx::TickLoadingScreen();
    ObjectRandomScope scope(this);

    ObjectScript::CreateState(*m_script);
    // What was noted of the closed state's Update call is gone with it.
    m_updateCall = {};
    m_scriptBytesAfterCollection = 0;
    m_blueprint = blueprint;
    ObjectScript::BindThis(*m_script, this);

    const std::string path = blueprint ? blueprint->scriptPath : std::string();
    if (!blueprint || !ObjectScript::RunFile(*m_script, path))
    {
        Warning("Error loading %s!", path.c_str());
        return false;
    }
    if (!m_script->PushTable("ObjectData"))
    {
        Warning("Error loading %s!", path.c_str());
        Warning("%s defines no ObjectData table", path.c_str());
        return false;
    }

    bool doesNotMove = false;
    bool doesNotAnimate = false;
    m_script->GetBool("DoesNotMove", &doesNotMove);
    m_script->GetBool("DoesNotAnimate", &doesNotAnimate);
    // Assigned rather than added to, so flags from an earlier run don't survive. The flags must be
    // set before extensions are added, because SetExtension may clear one of them.
    m_flags = (doesNotMove ? OF_DoesNotMove : 0) | (doesNotAnimate ? OF_DoesNotAnimate : 0);
    // The default is to skip extension updates for an object that neither moves nor animates; the
    // script's own key can override it either way. An extension that needs updates clears the flag
    // again in SetExtension.
    bool skipExtensions = doesNotMove && doesNotAnimate;
    m_script->GetBool("DoesNotUpdateCollisionZone", &skipExtensions);
    if (skipExtensions)
        m_flags |= OF_SkipExtensionUpdates;

    // A clone runs InitScript again: the new model replaces any earlier one.
    m_motionModel = std::make_unique<Anim::MotionModel>();
    m_motionModel->Load(*m_script);
    m_backdrop.reset();
    m_backdropPath.clear();
    if (m_script->PushTable("Looks"))
    {
        m_script->GetString("backdrop", &m_backdropPath);
        m_script->PopTable();
    }
    if (withExtensions)
        AddExtensions(*m_script);
    m_script->PopTable();

    // Looked up once here, after ObjectData has been popped, so that Update needn't search for a
    // function that doesn't exist on each tick.
    if (!m_script->HasFunction("Update"))
        m_flags |= OF_NoScriptUpdate;
    else
        m_updateCall = m_script->NoteCall("Update");

    m_body->SetOwnerId(m_guid);
    // Into the world of the level the object plays in, if it plays in one yet.
    AddToPhysics();
    return true;
}

// Takes ownership and returns the stored extension. A type outside the slots gives null and the
// extension is destroyed. The caller adds the type to the update order; this method only removes
// an old entry.
ObjectExtensionBase* Object::SetExtension(std::unique_ptr<ObjectExtensionBase> extension)
{
    const int type = extension->GetType();
    if (type < 0 || type >= ExtensionSlotCount)
        return nullptr;
    if (m_extensions[type])
    {
        // A second entry of one class replaces the first; the update order keeps one id.
        m_updateOrder.erase(std::remove(m_updateOrder.begin(), m_updateOrder.end(), type),
                            m_updateOrder.end());
    }
    m_extensions[type] = std::move(extension);
    // One extension that needs updates is enough to turn them on for the whole object.
    if (!m_extensions[type]->DoesNotNeedUpdate())
        m_flags &= ~OF_SkipExtensionUpdates;
    return m_extensions[type].get();
}

// Makes one extension per key of the Extensions table. Unknown names are reported and skipped, and
// the rest still load.
void Object::AddExtensions(LuaTable& table)
{
    ExtensionRegistry* registry = ExtensionRegistry::GetInstance();
    if (!table.PushTable("Extensions"))
        return;
    // Physics is held back and appended after the loop, so it updates after the other extensions
    // wherever it stands in the table: Physics, Walking, Emotion becomes Walking, Emotion,
    // Physics.
    bool physicsSetApart = false;
    if (table.BeginIteration())
    {
        do
        {
            char key[256] = {};
            if (!table.GetKeyText(key, sizeof(key)))
                continue;
            std::unique_ptr<ObjectExtensionBase> extension =
                registry ? registry->MakeExtension(key, this) : nullptr;
            if (!extension)
            {
                Warning("%s is not an extension!", key);
                continue;
            }
            if (table.GetType() == LuaTable::VT_Table)
                extension->LoadParams(table);
            // Read before the move below, which leaves the local pointer null.
            const int type = extension->GetType();
            if (!SetExtension(std::move(extension)))
                continue;
            if (type == ET_Physics)
                physicsSetApart = true;
            else
                m_updateOrder.push_back(type);
        } while (table.NextIteration());
        table.EndIteration();
    }
    table.PopTable();
    if (physicsSetApart)
        m_updateOrder.push_back(ET_Physics);
}

// Makes this object a copy of the source's blueprint and extensions: it runs the script afresh and
// then clones the extensions slot by slot. Position, facing and velocity are left to
// CopyStateFrom.
bool Object::CopyFrom(const Object& source)
{
    ObjectRandomScope scope(this);
    if (!InitScript(source.m_blueprint, false))
        return false;
    for (int slot = 0; slot < ExtensionSlotCount; ++slot)
    {
        if (!source.m_extensions[slot])
            continue;
        if (std::unique_ptr<ObjectExtensionBase> clone = source.m_extensions[slot]->Clone(this))
        {
            clone->SetOwner(this);
            SetExtension(std::move(clone));
        }
    }
    // Cloning goes by slot number, which is not the update order. The source's order is taken
    // over, without the types whose clone was not made.
    m_updateOrder.clear();
    for (int type : source.m_updateOrder)
        if (m_extensions[type])
            m_updateOrder.push_back(type);
    return true;
}

// Changes the number on the object and its body without touching the pool; the pool's bookkeeping
// is done in SetGUID.
void Object::AssignGUID(int guid)
{
    m_guid = guid;
    if (m_body)
        m_body->SetOwnerId(guid);
}

// The old GUID is released before the new one is requested, so an object that holds 7 and asks for
// 7 gets it back instead of being moved to another number. If the requested GUID is taken, the
// object gets the lowest free one, or 0 when the pool is empty.
void Object::SetGUID(Object* object, int guid)
{
    if (!object)
        return;
    if (object->m_guid > 0)
        GuidPool::Release(object->m_guid);
    object->AssignGUID(GuidPool::Allocate(guid));
}

// Takes the first free GUID above n: with n = 5 and 6 and 7 in use, that is 8. With none free
// above n the search gives 0, and requesting 0 falls back to the lowest free GUID.
void Object::SetGUIDAfter(Object* object, int n)
{
    SetGUID(object, GuidPool::FindFreeAfter(n));
}

// An active object gets the full update. An inactive one gets the reduced update, and only while
// the level isn't running.
void Object::Tick(Fixed dt)
{
    if (m_update)
        Update(dt);
    else if (!IsLevelRunning()) // a running level does not tick its inactive objects
        UpdateInactive(dt);
}

void Object::RereadFacing()
{
    if (m_body)
        m_facing = m_body->GetFacing();
}

// Touches memory the coming Update call will read and changes no state, so leaving it out affects
// speed and not results.
void Object::PrefetchUpdateCall() const
{
    if (HasFlag(OF_NoScriptUpdate))
        return;
    PrefetchLine(m_script.get());
    LuaTable::PrefetchCall(m_updateCall);
}

void Object::PrefetchUpdateCallEntries() const
{
    if (!HasFlag(OF_NoScriptUpdate))
        LuaTable::PrefetchCallEntries(m_updateCall);
}

// The order matters: the facing is refreshed before animation and script can read it, and the
// extensions run after the script and so see what it changed in this tick. The flags switch off
// single stages.
void Object::Update(Fixed dt)
{
    ObjectRandomScope scope(this);
    m_age += dt;
    if (!HasFlag(OF_DoesNotMove) && m_body)
    {
        m_body->SyncCollision();
        RereadFacing();
    }
    if (!HasFlag(OF_DoesNotAnimate) && m_motionModel)
        m_motionModel->Update(dt);
    if (!HasFlag(OF_NoScriptUpdate) && !m_script->CallFunction("Update"))
        Warning("Error calling Update for object: %s", GetName().c_str());
    if (!HasFlag(OF_SkipExtensionUpdates))
    {
        // Indexed, with the bound read each time: the order is not to be trusted to stay put
        // while extensions run.
        for (size_t i = 0; i < m_updateOrder.size(); ++i)
            if (ObjectExtensionBase* extension = m_extensions[m_updateOrder[i]].get())
                extension->Update(dt);
    }
}

// Leaves out the age, the animation and the script; the body's collision, the facing and the
// extensions are still kept up to date. The update flags are not consulted here.
void Object::UpdateInactive(Fixed dt)
{
    if (m_body)
        m_body->SyncCollision();
    RereadFacing();
    for (size_t i = 0; i < m_updateOrder.size(); ++i)
        if (ObjectExtensionBase* extension = m_extensions[m_updateOrder[i]].get())
            extension->UpdateInactive(dt);
}

// Passes over objects that don't move or are inactive, so their rest state stays as it is.
void Object::CheckAtRest()
{
    if (HasFlag(OF_DoesNotMove) || !m_update || !m_body)
        return;
    ObjectRandomScope scope(this);
    m_body->UpdateRestState();
}

void Object::OnInit(bool applyForces)
{
    // Derived again because the GUID may have changed since construction. GUID 5 gives 91648258,
    // so the same GUID starts with the same seed.
    m_seed = static_cast<uint32_t>(m_guid) + SeedOffset;
    {
        // The scope ends before the script call below, which opens its own.
        ObjectRandomScope scope(this);
        if (m_motionModel)
            m_motionModel->Restart();
        if (applyForces && !HasFlag(OF_DoesNotMove) && m_body)
        {
            if (PhysicsWorld* world = GetPhysicsWorld())
                world->ApplyForcesTo(m_body->GetParticles());
            // Run once with a time step of zero, after the world's forces, so the extension acts
            // at the start without time passing.
            if (ObjectExtensionBase* internalForce = m_extensions[ET_InternalForce].get())
                internalForce->Update(Fixed(0));
        }
    }
    CallScriptFunction("OnInit");
}

// Counterpart of Reset: a field recorded here has to be put back there, and a new one belongs in
// both. Extensions take part through the update order, so one that is not in it is neither saved
// nor reset.
void Object::SaveStartState()
{
    m_startFacing = m_facing;
    m_startFlipped = m_flipped;
    m_startUpdate = m_update;
    m_startHighlight = m_highlight;
    m_startAge = m_age;
    m_startSeed = m_seed;
    if (m_body)
        m_body->SaveState();
    if (m_motionModel)
        m_motionModel->SaveStartState();
    for (int type : m_updateOrder)
        if (ObjectExtensionBase* extension = m_extensions[type].get())
            extension->SaveStartState();
}

void Object::Reset()
{
    m_facing = m_startFacing;
    m_flipped = m_startFlipped;
    m_update = m_startUpdate;
    m_highlight = m_startHighlight;
    m_age = m_startAge;
    // Restoring the seed along with the state lets a restarted object begin from the same seed as
    // before.
    m_seed = m_startSeed;
    if (m_body)
        m_body->RestoreState();
    // Scale, visibility, the dead mark and the custom image go back to fixed values, not to saved
    // ones. An object that was scaled, hidden or destroyed during play therefore returns visible,
    // alive and at scale 1.
    m_scale = Vector2F(Fixed(1), Fixed(1));
    m_visible = true;
    m_dead = false;
    m_customImage = nullptr;
    if (m_motionModel)
        m_motionModel->RestoreStartState();
    for (int type : m_updateOrder)
        if (ObjectExtensionBase* extension = m_extensions[type].get())
            extension->Reset();
    // Called last, so the script finds the object and its extensions already restored.
    CallScriptFunctionIfDefined("OnReset");
}

// Acts only when the object is both hidden and not updated, so either setter can be the one that
// completes the condition.
void Object::ResetClickableIfIdle()
{
    if (!m_visible && !m_update)
        if (ObjectExtensionBase* clickable = m_extensions[ET_Clickable].get())
            clickable->Reset();
}

void Object::SetVisibility(bool visible)
{
    m_visible = visible;
    ResetClickableIfIdle();
}

void Object::SetUpdate(bool update)
{
    m_update = update;
    ResetClickableIfIdle();
}

// Leaves the object in memory, so references to it stay valid and Reset can bring it back. A
// second call does nothing.
void Object::Destroy(bool callScript)
{
    if (m_dead)
        return;
    ObjectRandomScope scope(this);
    // Set before anything else runs, so a script that destroys the object again from OnDestroy
    // returns at the check above instead of recursing.
    m_dead = true;
    SetUpdate(false);
    SetVisibility(false);
    if (m_body)
        m_body->DisablePhysics();
    if (callScript && m_script->HasFunction("OnDestroy"))
        m_script->CallFunction("OnDestroy");
}

// Without force, an object whose script has no Update is passed over, as is one whose heap size
// hasn't changed since its last collection. A stored size of 0 means no collection has been
// measured for this state yet.
void Object::CollectScriptGarbage(bool force)
{
    if (!force && HasFlag(OF_NoScriptUpdate))
        return;
    // Only the collector frees what a script made, so a state still at the size its last
    // collection left (unless a table's resize undid an allocation to the byte) has made nothing
    // since that could be garbage: the regular collection leaves it until it allocates again.
    if (!force && m_scriptBytesAfterCollection != 0 &&
        ObjectScript::HeapBytes(*m_script) == m_scriptBytesAfterCollection)
        return;
    ObjectScript::CollectGarbage(*m_script);
    m_scriptBytesAfterCollection = ObjectScript::HeapBytes(*m_script);
}

bool Object::CallScriptFunction(const char* name)
{
    ObjectRandomScope scope(this);
    return m_script->CallFunction(name);
}

bool Object::CallScriptFunctionWithInt(const char* name, int value)
{
    ObjectRandomScope scope(this);
    return m_script->CallFunction(name, static_cast<unsigned>(value));
}

bool Object::CallScriptFunctionIfDefined(const char* name)
{
    ObjectRandomScope scope(this);
    return m_script->CallFunctionIfExists(name);
}

const Vector2F& Object::GetPosition() const
{
    return m_body->GetPosition();
}

Vector2F Object::GetLastPosition() const
{
    return m_body->GetLastPosition();
}

void Object::SetPosition(const Vector2F& position)
{
    m_body->SetPosition(position);
    RereadFacing();
}

void Object::ForcePosition(const Vector2F& position)
{
    m_body->ForcePosition(position);
    RereadFacing();
}

void Object::DrivePosition(const Vector2F& position)
{
    m_body->DrivePosition(position);
    RereadFacing();
}

// The velocity is the distance covered between two positions, not a stored value: from (10,4) to
// (12,3) it is (2,-1) per step.
Vector2F Object::GetVelocity() const
{
    const Particle& particle = m_body->GetPositionParticle();
    return particle.GetPosition() - particle.GetPreviousPosition();
}

void Object::SetVelocity(const Vector2F& velocity)
{
    m_body->SetVelocity(velocity);
}

// The stored facing ignores the flip, which is applied only here: (1,0) on a flipped object reads
// as (-1,0). Code that copies the facing together with the flip must use m_facing, or the flip
// counts twice.
Vector2F Object::GetFacing() const
{
    return m_flipped ? -m_facing : m_facing;
}

Vector2F Object::GetLastFacing() const
{
    return m_body->GetLastFacing();
}

void Object::SetFacing(const Vector2F& facing)
{
    m_body->SetFacing(facing);
    RereadFacing();
}

void Object::ForceFacing(const Vector2F& facing)
{
    m_body->ForceFacing(facing);
    RereadFacing();
}

// acos gives no sign, so the sign is taken from y: a facing of (0,1) gives about -1.57 and (0,-1)
// about 1.57. The flip isn't considered.
Fixed Object::GetFacingAngle() const
{
    const Fixed angle = fixed_math::acos(m_facing.x);
    return m_facing.y >= Fixed(0) ? -angle : angle;
}

// A custom image takes precedence over the current animation frame, and with neither the size is
// 0. A scale of 0 counts as unscaled: a picture 40 wide gives 60 at scale 1.5 and 40 at scale 0.
Fixed Object::GetWidth() const
{
    int width = 0;
    if (m_customImage)
        width = m_customImage->GetWidth();
    else if (const SpritePtr frame = GetCurrentFrame())
        width = frame->GetWidth();
    const Fixed size(width);
    return m_scale.x == Fixed(0) ? size : size * m_scale.x;
}

Fixed Object::GetHeight() const
{
    int height = 0;
    if (m_customImage)
        height = m_customImage->GetHeight();
    else if (const SpritePtr frame = GetCurrentFrame())
        height = frame->GetHeight();
    const Fixed size(height);
    return m_scale.y == Fixed(0) ? size : size * m_scale.y;
}

// Adds the toolbar and outline pictures named in the script's Looks table as motions, for showing
// the object outside the level. Motions the model already has are kept.
void Object::AddShownLooks()
{
    // A picture shown on its own (a toolbar slot, a dialog) keeps to its own size.
    m_backdropPath.clear();
    m_backdrop.reset();
    if (!m_motionModel || !m_script)
        return;
    // The draws of the new entries come from this object's own sequence, never from whatever
    // sequence happens to be current.
    ObjectRandomScope scope(this);
    if (!m_script->PushTable("ObjectData"))
        return;
    // Read before motions are added, because adding the first one changes the answer.
    const bool wasEmpty = m_motionModel->GetCurrentMotion() == nullptr;
    const char* firstAdded = nullptr;
    if (m_script->PushTable("Looks"))
    {
        for (const char* name : {"toolbar", "outline"})
        {
            std::string path;
            if (m_motionModel->GetMotion(name) || !m_script->GetString(name, &path))
                continue;
            // Cuts the path to the longest name a motion accepts.
            path.resize(std::min(path.size(), Anim::Motion::kMaxNameLength));
            m_motionModel->AddMotion(name, nullptr);
            if (Anim::Motion* motion = m_motionModel->GetMotion(name))
                motion->AddAnimation(name, path.c_str(), 0, 0, Anim::Animation::kForward);
            if (!firstAdded)
                firstAdded = name;
        }
        m_script->PopTable();
    }
    m_script->PopTable();
    // The first look added to an empty model went on its stack before it had an animation.
    if (firstAdded && wasEmpty)
        m_motionModel->SetDefaultMotion(firstAdded);
}

// Loads the backdrop on first use. InitScript and AddShownLooks drop the loaded one, so a changed
// path takes effect at the next call.
SpritePtr Object::GetBackdropFrame()
{
    if (m_backdropPath.empty())
        return SpritePtr();
    // A path that does not load leaves an animation without frames, tried once.
    if (!m_backdrop)
        m_backdrop = std::make_unique<Anim::Animation>(m_backdropPath);
    return m_backdrop->GetCurrentSprite();
}

void Object::SetMotion(const char* name)
{
    if (m_motionModel && name)
        m_motionModel->PushMotion(name, false, false);
}

// Empty when the model, its current motion or that motion's animation is missing, so callers have
// to test the result.
SpritePtr Object::GetCurrentFrame() const
{
    const Anim::Motion* motion = m_motionModel ? m_motionModel->GetCurrentMotion() : nullptr;
    const Anim::Animation* animation = motion ? motion->GetCurrentAnim() : nullptr;
    return animation ? animation->GetCurrentSprite() : SpritePtr();
}

const std::string& Object::GetName() const
{
    return m_blueprint ? m_blueprint->name : EmptyName();
}

// A type outside the slots gives null, the same answer as an empty slot.
ObjectExtensionBase* Object::GetExtension(int type) const
{
    if (type < 0 || type >= ExtensionSlotCount)
        return nullptr;
    return m_extensions[type].get();
}

// Hit test for a circle. It uses the body's mask where that matches what is shown, and otherwise
// builds a mask from the shown picture and brings the point into that picture's coordinates.
bool Object::ContainsPoint(const Vector2F& point, Fixed radius) const
{
    if (!m_body)
        return false;
    // The physics extension keeps the body's mask matched to the frame and facing, unless its
    // collisions are off or an alternative collision image stands in for the frame.
    const ObjectHooks& hooks = GetObjectHooks();
    // With no hook installed, the physics extension alone decides for the body's mask.
    if (!m_customImage && m_extensions[ET_Physics] &&
        (!hooks.hitTestUsesBody || hooks.hitTestUsesBody(*this)))
        return m_body->IsCircleSolid(point, radius);

    SpritePtr frame;
    const Sprite* image = m_customImage;
    if (!image)
    {
        frame = GetCurrentFrame();
        image = frame.get();
    }
    const CollisionBitmap* bitmap = image ? image->GetPixelCollision() : nullptr;
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0)
        return false;

    // A scale of zero on both axes counts as 1. Zero on one axis leaves a picture without area,
    // which can't be hit, and returning here also avoids dividing by zero below.
    Vector2F scale = m_scale;
    if (scale.x == Fixed(0) && scale.y == Fixed(0))
        scale = Vector2F(Fixed(1), Fixed(1));
    else if (scale.x == Fixed(0) || scale.y == Fixed(0))
        return false;

    // Into the picture's frame: turned back by the facing (a unit vector, so the turn is a
    // product with it), mirrored when flipped, then unscaled.
    const Vector2F d = point - GetPosition();
    // For a facing of (0,1), a point 5 below the position, d = (0,5), becomes (5,0): it lies
    // straight ahead along the picture's own x axis.
    Vector2F local(d.x * m_facing.x + d.y * m_facing.y, d.y * m_facing.x - d.x * m_facing.y);
    // A facing along the x axis needs no products, so the offset is taken exactly, without
    // rounding.
    if (m_facing.y == Fixed(0))
        local = m_facing.x >= Fixed(0) ? d : -d;
    if (m_flipped)
        local.x = -local.x;
    local.x = local.x / scale.x;
    local.y = local.y / scale.y;

    // The point is already in the picture's unturned coordinates, so the mask is filled from the
    // bitmap as it is and tested at position zero.
    BitMask mask(bitmap->width, bitmap->height);
    for (int y = 0; y < bitmap->height; ++y)
        for (int x = 0; x < bitmap->width; ++x)
            if (bitmap->Get(x, y))
                mask.Put(x, y, true);
    mask.origin = bitmap->Offset();
    return MaskAnyBitInCircle(mask, Vector2F(), local, radius);
}

// Copies the state in play, not the script or the extensions; both objects need a body.
void Object::CopyStateFrom(const Object& other)
{
    ForcePosition(other.GetPosition());
    // Uses the stored facing without the flip, because the flip is copied separately just below.
    m_body->SetFacing(other.m_facing);
    RereadFacing();
    m_flipped = other.m_flipped;
    // Set after the position has been forced, because velocity is measured from the particles'
    // current and previous positions.
    m_body->SetVelocity(other.GetVelocity());
    const auto& mine = m_body->GetParticles();
    const auto& theirs = other.m_body->GetParticles();
    // Stops at the shorter list, so bodies with different numbers of particles can be copied.
    for (size_t i = 0; i < mine.size() && i < theirs.size(); ++i)
        mine[i]->SetAcceleration(theirs[i]->GetAcceleration());
    SetUpdate(other.m_update);
    SetVisibility(other.m_visible);
}

void Object::SetPhysicsWorld(PhysicsWorld* world)
{
    if (world != GetPhysicsWorld())
    {
        // Has to happen while m_world still names the old world, because that is where the body is
        // taken out. A null world ends here as well: the object is removed, and AddToPhysics then
        // finds no world.
        RemoveFromPhysics();
        m_world = world ? world->GetHandle() : Util::WeakHandle<PhysicsWorld>();
    }
    AddToPhysics();
}

// Can be called repeatedly: m_inPhysics keeps the body from being registered twice. An object
// flagged as not moving never enters the world.
void Object::AddToPhysics()
{
    PhysicsWorld* world = GetPhysicsWorld();
    if (HasFlag(OF_DoesNotMove) || m_inPhysics || !m_body || !world)
        return;
    world->AddConstraint(&m_body->GetConstraint());
    for (Particle* particle : m_body->GetParticles())
        world->AddParticle(particle);
    m_inPhysics = true;
}

void Object::RemoveFromPhysics()
{
    if (HasFlag(OF_DoesNotMove) || !m_inPhysics || !m_body)
        return;
    m_inPhysics = false;
    // A world that ended first has let the body's registrations go.
    PhysicsWorld* world = GetPhysicsWorld();
    if (!world)
        return;
    world->RemoveConstraint(&m_body->GetConstraint());
    for (Particle* particle : m_body->GetParticles())
        world->RemoveParticle(particle);
}

// Ids are never reused, so disconnecting an old one can't hit a newer connection.
int Object::ConnectDestroyedSignal(std::function<void()> callback)
{
    const int id = m_nextSignalId++;
    m_destroyedSignal.emplace_back(id, std::move(callback));
    return id;
}

// Empties the entry instead of erasing it, because the destructor may be walking the list by index
// and erasing would make it skip a callback. An unknown id does nothing.
void Object::DisconnectDestroyedSignal(int id)
{
    for (auto& entry : m_destroyedSignal)
        if (entry.first == id)
            entry.second = nullptr;
}

// Writes an Object table holding an Extensions table, in the layout Load reads. Coordinates are
// stored as raw fixed-point numbers, so they come back without rounding, and each PushTable has
// its PopTable.
void Object::Save(LuaTable& table)
{
    table.NewTable("Object");
    table.PushTable("Object");
    table.NewTable("Extensions");
    table.PushTable("Extensions");
    for (int type : m_updateOrder)
        if (ObjectExtensionBase* extension = m_extensions[type].get())
            extension->Save(table);
    table.PopTable();
    const Vector2F& position = GetPosition();
    table.SetFixedRaw("posx", position.x.GetRaw());
    table.SetFixedRaw("posy", position.y.GetRaw());
    const int id = m_guid;
    table.SetInt("id", &id);
    table.SetBool("flipped", m_flipped);
    const Vector2F facingParticle = m_body->GetFacingParticle().GetPosition();
    table.SetFixedRaw("facing_particle_x", facingParticle.x.GetRaw());
    table.SetFixedRaw("facing_particle_y", facingParticle.y.GetRaw());
    table.PopTable();
}

// Restores what Save wrote into an object whose script has already been loaded, since extensions
// are visited through the update order. Missing fields keep the defaults set below.
bool Object::Load(LuaTable& table)
{
    ObjectRandomScope scope(this);
    if (!table.PushTable("Object"))
    {
        Warning("could not load object: %s", GetName().c_str());
        return false;
    }
    gfx::TickLoadingScreen();

    int id = 0;
    Vector2F position;
    bool flipped = false;
    table.GetInt("id", &id);
    GetFixed(table, "posx", position.x);
    GetFixed(table, "posy", position.y);
    table.GetBool("flipped", &flipped);

    m_body->DisablePhysics();
    // The position is placed before the facing particle, whose saved coordinates are a position of
    // its own and not relative to the body.
    m_body->ForcePosition(position);
    Vector2F facing;
    // The particle's position is preferred; a table without it may give a facing direction
    // instead. If only one of the two particle coordinates is present, the second form is tried
    // and overwrites what was read.
    if (GetFixed(table, "facing_particle_x", facing.x) &&
        GetFixed(table, "facing_particle_y", facing.y))
    {
        m_body->SetFacingParticle(facing);
        RereadFacing();
    }
    else if (GetFixed(table, "facingx", facing.x) && GetFixed(table, "facingy", facing.y))
    {
        ForceFacing(facing);
    }
    RereadFacing();
    m_flipped = flipped;
    m_visible = true;
    // Requests the saved GUID, so references by number still fit if it is free. A missing id is 0,
    // which yields the lowest free GUID.
    SetGUID(this, id);

    if (table.PushTable("Extensions"))
    {
        for (int type : m_updateOrder)
            if (ObjectExtensionBase* extension = m_extensions[type].get())
                extension->Load(table);
        table.PopTable();
    }
    table.PopTable();
    return true;
}

// Draws the backdrop and then the current frame over it, with the same position, direction and
// size. Nothing is drawn while the object is hidden or has no frame, not even the backdrop.
void Object::Render(float a, float b, float frameFraction)
{
    (void)b;
    if (!m_visible)
        return;
    const SpritePtr frame = GetCurrentFrame();
    IGraphicsEngine* engine = IGraphicsEngine::GetInstance();
    if (!frame || !engine)
        return;

    Vector2 direction(m_facing.x.ToFloat(), m_facing.y.ToFloat());
    if (m_drawRotation != 0.0f)
    {
        const float c = std::cos(m_drawRotation);
        const float s = std::sin(m_drawRotation);
        // Turns the drawn direction only; the facing itself stays as it is. A direction of (1,0)
        // turned by a quarter circle becomes (0,1).
        direction = Vector2(direction.x * c - direction.y * s, direction.x * s + direction.y * c);
    }
    const Vector2F& current = GetPosition();
    const Vector2F& last = m_body->GetLastPosition();
    Vector2 position;
    // Blends the last and the current position by frameFraction, so movement looks smooth when
    // frames are drawn between two steps.
    LerpVector2f(position, Vector2(last.x.ToFloat(), last.y.ToFloat()),
                 Vector2(current.x.ToFloat(), current.y.ToFloat()), frameFraction);
    const Vector2 size(m_scale.x.ToFloat() * m_drawScaleFactor,
                       m_scale.y.ToFloat() * m_drawScaleFactor);
    // Drawn first so that it lies behind the frame, and without the highlight, which applies to
    // the frame alone.
    if (const SpritePtr backdrop = GetBackdropFrame())
        engine->DrawImage(position, *backdrop, direction, size, a, m_flipped, false,
                          backdrop->GetColour());
    // Placed by the frame's origin, so the picture lies over the frame's hit mask.
    engine->DrawImage(position, *frame, direction, size, a, m_flipped, m_highlight,
                      frame->GetColour());
}
