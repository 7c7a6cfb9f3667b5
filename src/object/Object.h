// A game object: a blueprint script in its own Lua state, a physics body and its extensions.
#pragma once

#include "math/Fixed.h"
#include "math/Vector2F.h"
#include "object/ExtensionType.h"
#include "object/ObjectHandle.h"
#include "script/LuaTable.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Model;
class ObjectBlueprint;
class ObjectExtensionBase;
class ObjectStore;
class PhysicsWorld;
class Sprite;
using SpritePtr = std::shared_ptr<Sprite>;
namespace Anim
{
class Animation;
class MotionModel;
} // namespace Anim

// Flags set by InitScript from the blueprint's "ObjectData" table.
enum ObjectFlag : uint8_t
{
    OF_DoesNotMove = 1 << 0,
    OF_DoesNotAnimate = 1 << 1,
    OF_NoScriptUpdate = 1 << 2,
    OF_SkipExtensionUpdates = 1 << 3,
};

// Objects are made and cloned by the ObjectManager into a store (ObjectStore) that owns and
// deletes them; everything else refers to them by GUID or ObjectHandle. Main thread only. Every
// call into the object's script or its extensions runs inside its ObjectRandomScope.
class Object
{
public:
    // Builds the fields and the body (a Model for the GUID at (0, 0)) and a fresh Lua state.
    explicit Object(int guid);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Runs the blueprint script in a new state bound to this object as `this`, reads its
    // "ObjectData" flags and, when withExtensions, its "Extensions". False (with the warning
    // "Error loading %s!") when the script cannot be run or defines no "ObjectData" table.
    bool InitScript(const ObjectBlueprint* blueprint, bool withExtensions);
    // The body of a clone: same blueprint (script run again), clones of the extensions.
    [[nodiscard]] bool CopyFrom(const Object& source);
    // Stores the GUID in the object and in its body's particles.
    void AssignGUID(int guid);
    // Releases the current GUID and takes guid when free (else the lowest free one).
    static void SetGUID(Object* object, int guid);
    // The same with the first free GUID above n.
    static void SetGUIDAfter(Object* object, int n);

    // Per step: Update when the update switch is on; else UpdateInactive unless simulating.
    void Tick(Fixed dt);
    void Update(Fixed dt);
    // Asks the caches for what the script's Update call reads (nothing without one), for a
    // pass over many objects some places before it updates this one: first the blocks noted
    // when the script was loaded, then (once those are in) the entries they lead to.
    void PrefetchUpdateCall() const;
    void PrefetchUpdateCallEntries() const;
    void UpdateInactive(Fixed dt);
    void CheckAtRest();
    void OnInit(bool applyForces);
    void SaveStartState();
    void Reset();
    // Marks the object dead once: hidden, not updating, physics off, "OnDestroy" run.
    void Destroy(bool callScript);
    // A full collection of the script state's garbage, when `force` or the script updates. Not
    // forced, a state that has allocated nothing since its last collection holds no new garbage
    // and is left alone.
    void CollectScriptGarbage(bool force);

    // Calls a global script function with no arguments; false on error (logged) or when absent.
    bool CallScriptFunction(const char* name);
    bool CallScriptFunctionIfDefined(const char* name);
    // Calls a global script function with one whole-number argument (a GUID, for instance).
    bool CallScriptFunctionWithInt(const char* name, int value);

    const Vector2F& GetPosition() const;
    Vector2F GetLastPosition() const;
    void SetPosition(const Vector2F& position);
    void ForcePosition(const Vector2F& position);
    void DrivePosition(const Vector2F& position);
    Vector2F GetVelocity() const;
    void SetVelocity(const Vector2F& velocity);
    // The facing, negated when flipped; GetRawFacing is the stored unit vector.
    Vector2F GetFacing() const;
    const Vector2F& GetRawFacing() const { return m_facing; }
    Vector2F GetLastFacing() const;
    void SetFacing(const Vector2F& facing);
    void ForceFacing(const Vector2F& facing);
    // Radians: arccos of facing.x, negated when facing.y >= 0.
    Fixed GetFacingAngle() const;
    bool GetFlipped() const { return m_flipped; }
    void SetFlipped(bool flipped) { m_flipped = flipped; }
    const Vector2F& GetScale() const { return m_scale; }
    void SetScale(const Vector2F& scale) { m_scale = scale; }
    // Whole pixels of the custom image when set, else of the current frame (0 without one),
    // times the scale's component unless that component is exactly 0.
    Fixed GetWidth() const;
    Fixed GetHeight() const;
    // The animation state, created by InitScript from "ObjectData.MotionModel"; null before
    // (or when the blueprint could not be run). Owned by the object.
    Anim::MotionModel* GetMotionModel() const { return m_motionModel.get(); }
    // Gives an object made only to be shown (a toolbar item, a dialog's picture) the looks its
    // blueprint lists in "ObjectData.Looks" ({ toolbar = path, outline = path }) as motions of
    // those names, each missing one with a single animation. The level's objects never get
    // them: a motion draws from the object's random sequence and its frames make the body's
    // shape, so looks for display only must not change how the blueprint plays. A model that
    // was empty shows "toolbar" afterwards. Calling it again adds nothing.
    void AddShownLooks();
    // The picture drawn behind the frame wherever this object is shown in a level: the
    // blueprint's "ObjectData.Looks.backdrop" (the goal's glow). It is drawn only: it never
    // becomes a motion, a shape or a size, so the level plays alike with or without it. Loaded
    // on first use; null without one, and for objects made only to be shown (AddShownLooks),
    // whose pictures stay their own size.
    SpritePtr GetBackdropFrame();
    // Plays the named motion once (not looping, not holding its last frame); nothing without a
    // motion model.
    void SetMotion(const char* name);
    // The sprite of the current motion's current animation frame; null when there is none.
    SpritePtr GetCurrentFrame() const;
    // A picture that stands in for the current frame in size and hit tests (the platform
    // extension's); not owned, null clears it. Reset clears it too.
    void SetCustomImage(const Sprite* image) { m_customImage = image; }
    const Sprite* GetCustomImage() const { return m_customImage; }
    bool GetVisibility() const { return m_visible; }
    bool IsVisible() const { return m_visible; }
    void SetVisibility(bool visible);
    bool GetUpdate() const { return m_update; }
    void SetUpdate(bool update);
    // An object a widget shows rather than a level's: the level editor never lights it up.
    void SetShownInWidget(bool shown) { m_shownInWidget = shown; }
    bool IsShownInWidget() const { return m_shownInWidget; }
    bool GetHighlight() const { return m_highlight; }
    void SetHighlight(bool highlight) { m_highlight = highlight; }
    uint8_t GetBlockedMark() const { return m_blockedMark; }
    void SetBlockedMark(uint8_t mark) { m_blockedMark = mark; }
    void SetDrawRotation(float radians) { m_drawRotation = radians; }
    void SetDrawScaleFactor(float factor) { m_drawScaleFactor = factor; }
    int GetID() const { return m_guid; }
    // The store that owns the object (null once it is removed).
    ObjectStore* GetStore() const { return m_store; }
    bool IsDead() const { return m_dead; }
    Fixed GetAge() const { return m_age; }
    uint32_t GetSeed() const { return m_seed; }
    void SetSeed(uint32_t seed) { m_seed = seed; }
    uint8_t GetFlags() const { return m_flags; }
    bool HasFlag(ObjectFlag flag) const { return (m_flags & flag) != 0; }
    const ObjectBlueprint* GetBlueprint() const { return m_blueprint; }
    const std::string& GetName() const;
    bool IsInPhysicsWorld() const { return m_inPhysics; }

    Model* GetModel() const { return m_body.get(); }
    LuaTable& GetScript() const { return *m_script; }
    // Null when the object lacks the extension; type is the slot (0 .. 29).
    ObjectExtensionBase* GetExtension(int type) const;
    template <class T> T* GetExtension() const { return static_cast<T*>(GetExtension(T::TypeId)); }
    const std::vector<int>& GetUpdateOrder() const { return m_updateOrder; }

    // A checked weak reference: null once this object is deleted.
    ObjectHandle GetHandle() const { return ObjectHandle(const_cast<Object*>(this), m_life); }

    bool ContainsPoint(const Vector2F& point, Fixed radius) const;
    void CopyStateFrom(const Object& other);

    // The physics world of the level the object plays in: given by the level when the object
    // joins it (null: none, as for the objects an interface shows). The body is registered
    // with it (again, if it was taken out), unless the object does not move, and leaves an
    // earlier world first. Forces on
    // the object act through it; without one they are not applied.
    void SetPhysicsWorld(PhysicsWorld* world);
    // Null outside a level, and once the level's world has ended.
    PhysicsWorld* GetPhysicsWorld() const { return m_world.Get(); }
    // The body into and out of the object's world (an object taken back to the toolbar leaves
    // it and keeps its world for an undo).
    void AddToPhysics();
    void RemoveFromPhysics();

    // Called from the destructor; the returned id disconnects the callback.
    int ConnectDestroyedSignal(std::function<void()> callback);
    void DisconnectDestroyedSignal(int id);

    // Writes the subtable "Object" into the table current in the writer.
    void Save(LuaTable& table);
    // Reads the subtable "Object"; false (logged) when it is missing.
    [[nodiscard]] bool Load(LuaTable& table);

    // Draws the current frame through the graphics engine at the body's position interpolated
    // from the last step by frameFraction (0..1), turned to the facing (plus the draw
    // rotation), scaled by scale x draw scale factor and mirrored when flipped. `a` is the
    // alpha factor; `b` is passed through by callers and unused here. Nothing while invisible,
    // frameless or without a graphics engine.
    void Render(float a, float b, float frameFraction);

    // Process-unique number of this object, never reused (the random-scope key).
    uint64_t GetSerial() const { return m_serial; }

private:
    friend class ObjectStore;

    void AddExtensions(LuaTable& table);
    // Takes the extension into its slot (replacing any earlier one); null when its type names
    // no slot (the extension is dropped).
    ObjectExtensionBase* SetExtension(std::unique_ptr<ObjectExtensionBase> extension);
    void ClearExtensions();
    void ResetClickableIfIdle();
    void RereadFacing();

    Vector2F m_startFacing;
    bool m_startFlipped = false;
    bool m_startUpdate = false;
    bool m_startHighlight = false;
    Fixed m_startAge;
    uint32_t m_startSeed = 0;
    Vector2F m_facing;
    bool m_flipped = false;
    bool m_update = false;
    bool m_highlight = false;
    bool m_shownInWidget = false;
    uint8_t m_blockedMark = 0;
    Fixed m_age;
    uint32_t m_seed;
    Vector2F m_scale;
    bool m_visible = true;
    bool m_dead = false;
    float m_drawRotation = 0.0f;
    float m_drawScaleFactor = 1.0f;
    std::unique_ptr<Model> m_body;
    std::unique_ptr<Anim::MotionModel> m_motionModel;
    std::string m_backdropPath;
    std::unique_ptr<Anim::Animation> m_backdrop;
    const Sprite* m_customImage = nullptr;
    std::unique_ptr<LuaTable> m_script;
    // Where the script's Update call starts reading, noted when the script is loaded.
    LuaTable::CallBlocks m_updateCall;
    // The script state's bytes after its last collection; 0 before the first.
    size_t m_scriptBytesAfterCollection = 0;
    int m_guid;
    const ObjectBlueprint* m_blueprint = nullptr;
    std::vector<std::pair<int, std::function<void()>>> m_destroyedSignal;
    int m_nextSignalId = 1;
    std::unique_ptr<ObjectExtensionBase> m_extensions[ExtensionSlotCount];
    std::vector<int> m_updateOrder;
    uint8_t m_flags = 0xFF;
    bool m_inPhysics = false;
    Util::WeakHandle<PhysicsWorld> m_world;
    uint64_t m_serial;
    Util::LifeToken m_life;
    ObjectStore* m_store = nullptr;
};
