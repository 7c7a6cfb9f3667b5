// The Simulator: the running level. It holds the level's objects in its lists, the gravity, the
// terrain mask, the level's pictures and scrolling images, and runs the deterministic
// simulation one fixed step at a time between a start and a stop that restores every object.
#pragma once

#include "extensions/CollisionReport.h"
#include "extensions/EmotionManager.h"
#include "extensions/SimulationView.h"
#include "math/Colour.h"
#include "math/Fixed.h"
#include "math/Vector2.h"
#include "math/Vector2F.h"
#include "object/CollisionFilter.h"
#include "physics/BodySweep.h"
#include "physics/PixelCollision.h"
#include "simulator/LevelObjects.h"
#include "simulator/LevelServices.h"
#include "simulator/NeighbourIndex.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class GravityForce;
class InputRecorder;
class Object;
class ObjectStore;
class PhysicsWorld;
class Sprite;
class WalkingExtension;

class Simulator : public ISimulationView, public IHeroReplacer
{
public:
    // 1/30 s as its single-precision value converted to Q32.32.
    static constexpr Fixed kStepLength = Fixed::FromRaw(0x08888890);
    // The world box: objects whose position leaves it are destroyed at the next step.
    static constexpr int kWorldLeft = -500, kWorldRight = 1524;
    static constexpr int kWorldTop = -500, kWorldBottom = 1268;
    // The radius (world units) around a queued click within which clickables are picked.
    static constexpr int kClickPickRadius = 20;
    // Keys of the input table that hot keys may name (0 is none).
    static constexpr int kKeyCount = 101;
    // The platforms layer's image, as the texture manager and the sprites know it.
    static constexpr const char* kPlatformsLayerName = "_platforms_layer_";
    // Steps a dead spawned object stays before it is deleted.
    static constexpr int kDeadCountdown = 3;
    // GUID of the terrain in collision reports.
    static constexpr uint32_t kTerrainId = 0xffffffffu;
    // Limits on explosion radii, so that squares stay inside Fixed.
    static constexpr int kMaxHoleRadius = 2048;
    static constexpr int kMaxBlastRadius = 40000;

    // Over the level's physics world, object store and services, which outlive it: the level's
    // gravity acts through the world, every object that joins the level joins the world and is
    // handed over to the store, and the store deletes what the level deletes.
    Simulator(PhysicsWorld& physics, ObjectStore& objects, const LevelServices& services);
    ~Simulator() override;
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // ---- Lifecycle ----
    // Starts a run; the recorder (may be null) queues the player's clicks for the steps.
    void StartSimulation(std::shared_ptr<InputRecorder> input);
    // One fixed step; nothing unless simulating and not paused.
    void Step();
    // Ends the run: spawned objects are deleted, level objects go back to their start states.
    void StopSimulation();
    void SetPaused(bool paused);
    // Deletes the whole level.
    void Clear();
    // The interface tick: merges and flushes the pending lists; while editing, animates.
    void UpdateEditing(float elapsed);

    bool IsSimulating() const override { return m_simulating; }
    bool IsPaused() const { return m_paused; }
    // While cleared, the level's drawing stops after its background picture: a dialog that
    // stands for the level (the new-item dialog) is shown over the background alone.
    void SetDrawLevel(bool draw) { m_drawLevel = draw; }
    bool GetDrawLevel() const { return m_drawLevel; }
    bool IsWinFlagSet() const { return m_winFlag; }
    void SetWinFlag() { m_winFlag = true; }
    void ClearWinFlag() { m_winFlag = false; }
    // The script function's rule: the flag is set only while simulating.
    void SetWinFlagFromScript()
    {
        if (m_simulating)
            m_winFlag = true;
    }

    const Vector2F& GetGravity() const;
    Vector2F GetAppliedGravity() const override;
    void SetGravity(const Vector2F& gravity);
    // Wakes every other visible body of the current list, moving or at rest, whose mask box
    // overlaps (or touches) the object's mask box.
    void WakeUpNearbyObjects(Object* object);

    // ---- Lists ----
    // The object plays in this level from now on: the level's physics world is its own, and
    // the level's store owns it (an object made outside the level is handed over). Every
    // object added, and every hero the emotion manager files, joins.
    void JoinLevel(Object& object) override;
    PhysicsWorld& GetPhysics() const { return m_physics; }
    // The store that owns the level's objects: what is made for the level is made into it.
    ObjectStore& GetObjectStore() const { return m_store; }
    // Joins the level, and its lists at the next merge (initialised at once while simulating).
    void AddObject(Object* object);
    // Leaves at the next flush.
    void QueueRemoveObject(Object* object);
    // Removed from the level (or pending-add) list and deleted.
    void RemoveObject(Object* object);
    void SortObjects();
    void SortLevelObjects();
    void MergePendingPlatforms();
    // Moves the "platform" objects of the level list to its front, each side keeping its order.
    void SortPlatformsFirst();
    // Moves the object to the index of the level list (limited to its end). False, with
    // nothing changed, when the list is empty or the object is not in it.
    bool SetObjectIndex(Object* object, unsigned index);

    Object* GetObjectByID(int guid) const override;
    // The first object of the GUID in the current, pending-add and removed lists, searched.
    Object* FindObjectByID(int guid) const;
    bool IsPendingRemoval(const Object* object) const;
    // Moves the pending additions into the level; takes the queued removals out of it.
    void MergePendingObjects();
    void FlushPendingRemovals();
    bool IsPendingAddition(const Object* object) const override;
    unsigned GetObjectIndex(const Object* object) const;
    bool IsObjectTouchingAny(Object* object);
    // The object under the point (pick radius in world units), or null.
    Object* PickObjectAt(const Vector2F& point, Fixed radius = Fixed(0));

    const std::vector<Object*>& GetLevelObjects() const { return m_objects.level; }
    const std::vector<Object*>& GetActiveObjects() const { return m_objects.active; }
    const std::vector<Object*>& GetSpawnedObjects() const { return m_objects.spawned; }
    const std::vector<Object*>& GetDecorObjects() const { return m_objects.decor; }
    const std::vector<Object*>& GetCurrentObjects() const override;
    // While the step updates its objects, from the neighbour index (built at the first
    // question of the step and kept true as shapes move); otherwise the whole list.
    const std::vector<Object*>& GetObjectsNear(const Vector2F& min, const Vector2F& max) override;
    // How GetObjectsNear answers during the updates: from the index (the game's way), with the
    // whole list, or from the index with every object it missed counted (for tests).
    enum class NeighbourSearch
    {
        Index,
        WholeList,
        Checked
    };
    void SetNeighbourSearch(NeighbourSearch search) { m_neighbourSearch = search; }
    // Checked: the questions answered, and the objects meeting a question's box that the index
    // left out (none, unless a shape moved unheard), with every object GetObjectByID's table
    // named other than the lists do.
    int GetNeighbourQuestions() const { return m_neighbourQuestions; }
    int GetNeighbourMisses() const { return m_neighbourMisses; }
    const std::vector<Object*>& GetCustomPlatforms() const override
    {
        return m_objects.customPlatforms;
    }
    // Steps left before a dead spawned object is deleted; -1 when it has no countdown.
    int GetDeadCountdown(const Object* object) const;

    // The hero while simulating: the emotion manager's current hero, else the object set here
    // (kept by GUID; a level with a single plain hero). Null while editing.
    void SetHero(Object* hero);
    Object* GetHero() const override;

    // ---- Collisions ----
    void ResolveCollisions(Fixed dt);
    void CollideWithTerrain(Object& object, const PixelCollision& mask, Fixed dt);
    // A pair of the sweep, with the collision filter's views of both (made once per step).
    void CollidePair(Object& a, const CollisionFilter::CollisionView& viewA, Object& b,
                     const CollisionFilter::CollisionView& viewB, Fixed dt);
    static void DeliverCollisionReport(Object& object, WorldCollisionReport report);
    void BuildTerrainMask();
    const PixelCollision* GetLevelCollision() const override { return m_terrain.get(); }
    PixelCollision& GetTerrainMask() { return *m_terrain; }

    // ---- Explosions ----
    // Refused (false, warned) unless a simulation runs or with a negative radius.
    [[nodiscard]] bool CreateExplosion(const Vector2F& position, Fixed holeRadius,
                                       Fixed blastRadius, Fixed strength, Fixed lift);
    void ApplyExplosions();
    struct Explosion
    {
        Vector2F position;
        Fixed holeRadius;
        Fixed blastRadiusSquared;
        Fixed strength;
        Fixed lift;
    };
    struct TerrainHole
    {
        Vector2F position;
        Fixed radius;
    };
    void ApplyExplosionsTo(Object& object, const std::vector<Explosion>& queue);
    const std::vector<Explosion>& GetExplosionQueue() const { return m_explosions; }
    const std::vector<TerrainHole>& GetTerrainHoles() const { return m_holes; }
    const std::vector<CarvedBox>& GetChangedRegions() const { return m_regions; }

    // ---- Pictures and images (LevelRenderer draws them) ----
    // Where the level's background and foreground pictures are found.
    static constexpr const char* kBackgroundFolder = "DATA:Background\\Background\\";
    static constexpr const char* kForegroundFolder = "DATA:Background\\Foreground\\";
    // Reads and uploads the level's background and foreground pictures and the platforms
    // layer now, so the first frame that draws them does not.
    void PreloadPictures() const;

    struct ScrollingImage
    {
        std::shared_ptr<Sprite> sprite;
        std::string name;
        float position[2] = {0, 0};
        float velocity[2] = {0, 0};
        float speed = 1;
        float scale[2] = {1, 1};
        float repeat[2] = {0, 0};
        float offset[2] = {0, 0};
        Colour colour;
        float previousOffset[2] = {0, 0};
        float startOffset[2] = {0, 0};
    };
    void AddBackgroundImage(const char* name, const Vector2& position, const Vector2& velocity,
                            float speed, const Colour& colour, float scale, float repeat,
                            float offset);
    void AddForegroundImage(const char* name, const Vector2& position, const Vector2& velocity,
                            float speed, const Colour& colour, float scale, float repeat,
                            float offset);
    void ScrollImages(float seconds);
    void RestoreImageOffsets();
    void ClearImages();
    const std::vector<ScrollingImage>& GetBackgroundImages() const { return m_backgroundImages; }
    const std::vector<ScrollingImage>& GetForegroundImages() const { return m_foregroundImages; }

    // Names must be safe names (letters, digits, "_ ./-", no ".."); others are refused (false).
    [[nodiscard]] bool SetBackgroundPicture(const char* name);
    [[nodiscard]] bool SetForegroundPicture(const char* name);
    const std::string& GetBackgroundPicture() const { return m_backgroundPicture; }
    const std::string& GetForegroundPicture() const { return m_foregroundPicture; }
    static int GetThemeFromName(const char* name);
    int GetTheme() const override { return m_theme; }
    // Reads the preset "DATA:Background/Ambient/Preset/<name>" as data: its table "Images"
    // lists the scrolling images. False for an unsafe name or a broken file.
    [[nodiscard]] bool SetAmbientPreset(const char* name);
    const std::string& GetAmbientPreset() const { return m_ambientPreset; }

    // ---- State ----
    // FNV-1a over every object of the current list: GUID, dead flag, position and the raw bits of
    // its body's particles; then the win flag. Equal runs give equal hashes.
    uint64_t ComputeStateHash() const;
    uint32_t GetStepCounter() const { return m_stepCounter; }

    // ISimulationView.
    bool IsStoryHub() const override;
    EmotionManager* GetEmotionManager() const override { return m_emotions.get(); }
    // A hero eaten during the step: the Creator's long hero-dead countdown (30 updates).
    void SetHeroDeadDelayLong() override;
    // The hot keys held during the current step, as the input recorder hands them to the step.
    bool IsKeyDown(int key) const override;
    // The services the level was handed.
    FXManager* GetEffects() const override { return m_services.effects; }
    SoundInterpreter* GetSound() const override { return m_services.sound; }
    MessageRouter* GetMessages() const override { return m_services.messages; }
    ObjectManager* GetBlueprints() const override { return m_services.blueprints; }
    const LevelServices& GetServices() const { return m_services; }
    // The blueprints to make one of the level's objects with: null, warned of once a level,
    // when the level was handed none.
    ObjectManager* GetBlueprintsToMake();

    // ---- Heroes ----
    // The level's three heroes; the level loader files them here (EmotionManager::AddObject).
    EmotionManager& GetEmotions() { return *m_emotions; }
    // The emotion manager's hero swap: the old hero leaves the lists, the new one joins them,
    // and the emotion platforms of the two emotions switch (mask, collisions, wake-ups).
    void ReplaceObjects(int oldEmotion, Object* oldHero, int newEmotion, Object* newHero) override;

    // ---- Picking rules ----
    // Whether picking sets locked objects apart (tried after the others, without their
    // selection circle): in a Builder while no simulation runs. By default the current
    // Creator's mode decides; a test may fix the answer (nullopt gives it back).
    void SetBuilderPickingOverride(std::optional<bool> builder) { m_builderOverride = builder; }

    // ---- Platforms layer ----
    // The record of the layer: its size (the render size) and its image in the engine's own
    // format (a 24-byte "QOXA" head, then width x height RGBA pixels, rows from the top).
    struct PlatformsLayer
    {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> image;
        uint8_t* Pixels() { return image.data() + kLayerHeadSize; }
        const uint8_t* Pixels() const { return image.data() + kLayerHeadSize; }
        std::shared_ptr<Sprite> sprite;
    };
    static constexpr size_t kLayerHeadSize = 24;
    // Made at the graphics engine's render size (the Creator's construction); registered as
    // the image "_platforms_layer_". Nothing without a graphics engine.
    void CreatePlatformsLayer();
    void DestroyPlatformsLayer();
    // Remakes the layer when the render size changed; true when it did.
    bool ResizePlatformsLayer();
    // Draws the static platforms into the layer's image, carves the terrain holes and the
    // changed regions into it again and renews its texture.
    void RedrawPlatformsLayer();
    void SetUsePlatformsLayer(bool use);
    bool GetUsePlatformsLayer() const { return m_usePlatformsLayer; }
    // The interface tick: a render size change redraws the layer while it is in use.
    void UpdatePlatformsLayer();
    const PlatformsLayer* GetPlatformsLayer() const { return m_layer.get(); }
    // How many times the layer's image was drawn (tests watch redraws).
    int GetLayerRedrawCount() const { return m_layerRedraws; }

private:
    // Steps since the level was made: the script collectors' schedule (scripts cannot see it).
    uint32_t m_stepCounter = 0;

    void SaveStartStates();
    void ReapDeadObjects();
    void RemoveOutOfWorldObjects();
    void TakeQueuedClicks();

    // LevelObjects::Walk over one of the lists.
    template <class F> void Walk(std::vector<Object*>& list, F&& f)
    {
        m_objects.Walk(list, std::forward<F>(f));
    }
    template <class F> void Walk(std::vector<Object*>& list, unsigned prefetch, F&& f)
    {
        m_objects.Walk(list, prefetch, std::forward<F>(f));
    }
    std::vector<Object*>& CurrentList()
    {
        return m_simulating ? m_objects.active : m_objects.level;
    }

    // Layer image work (in world units, which the layer maps onto its pixels).
    void CarveLayerHole(const TerrainHole& hole);
    void ClearLayerRegion(const CarvedBox& region);
    void RenewLayerTexture();
    // Writes the image's pixels into the layer's texture and its trimmed geometry; the texture
    // is made afresh only when it cannot take them in place.
    void UpdateLayerTexture();
    bool IsBuilderPicking() const;
    // Hot keys of the active clickables whose state changed since the last step are filed
    // in the recorder (record mode), then the step takes them back with the clicks. The live
    // keyboard (the level's key source) is read only here.
    void SampleHotKeys();
    // The live press counts as the last step saw them (a run starts from the counts then).
    void TakeKeyPresses();
    void AddImage(std::vector<ScrollingImage>& list, bool scaleRepeat, const char* name,
                  const Vector2& position, const Vector2& velocity, float speed,
                  const Colour& colour, float scale, float repeat, float offset);

    PhysicsWorld& m_physics;
    ObjectStore& m_store;
    LevelServices m_services;
    bool m_warnedNoBlueprints = false;
    bool m_winFlag = false;
    Vector2F m_baseGravity;
    std::unique_ptr<GravityForce> m_gravity;
    std::vector<ScrollingImage> m_backgroundImages;
    std::vector<ScrollingImage> m_foregroundImages;
    std::unique_ptr<EmotionManager> m_emotions;
    std::unique_ptr<PixelCollision> m_terrain;
    LevelObjects m_objects;
    bool m_drawLevel = true;
    bool m_simulating = false;
    bool m_paused = false;
    bool m_usePlatformsLayer = false;
    Fixed m_stepLength = kStepLength;
    std::shared_ptr<InputRecorder> m_input;
    std::string m_backgroundPicture;
    std::string m_foregroundPicture;
    std::string m_ambientPreset;
    int m_theme = 0;
    std::vector<TerrainHole> m_holes;
    std::vector<CarvedBox> m_regions;
    std::vector<Explosion> m_explosions;
    std::unique_ptr<PlatformsLayer> m_layer;
    int m_layerRedraws = 0;
    std::bitset<kKeyCount> m_heldKeys;
    uint32_t m_keyPresses[kKeyCount] = {};
    std::optional<bool> m_builderOverride;

    // The collision sweep over the bodies, and its objects and the collision filter's view of
    // each by the sweep's ids (nothing the sweep does changes a view).
    BodySweep m_sweep;
    std::vector<Object*> m_swept;
    std::vector<CollisionFilter::CollisionView> m_sweptViews;
    bool m_sweepWhileSimulating = false;
    // The neighbour index of the step's object updates, and the list it was built over.
    NeighbourIndex m_neighbours;
    bool m_updatingObjects = false;
    const Object* const* m_indexedList = nullptr;
    size_t m_indexedSize = 0, m_indexedForgets = 0;
    NeighbourSearch m_neighbourSearch = NeighbourSearch::Index;
    int m_neighbourQuestions = 0;
    mutable int m_neighbourMisses = 0;
    // GetObjectByID's table during the step's updates: by GUID, the first object of that GUID
    // in the current, pending-add and removed lists, as they stood when it was made.
    struct ObjectsByGuid
    {
        struct Lists
        {
            Object* const* current;
            size_t currentSize;
            Object* const* pending;
            size_t pendingSize;
            Object* const* removed;
            size_t removedSize;
            size_t forgets;
            bool operator==(const Lists&) const = default;
        };
        std::vector<Object*> objects;
        std::vector<int> taken;
        Lists lists{};
        bool built = false;
    };
    mutable ObjectsByGuid m_byGuid;
    int m_heroGuid = -1;
};

// An object of `blueprint` made for a level at `position`, awake and in the level's lists (none
// while no level runs); null when the blueprint makes none.
Object* CreateObjectInLevel(Simulator* level, const char* blueprint, const Vector2F& position);
