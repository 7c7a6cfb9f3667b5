// The physics extension: an object's material, its collision shape and its collision reports.
#pragma once

#include "extensions/CollisionReport.h"
#include "extensions/ExtensionConstants.h"
#include "graphicsengine/Sprite.h"
#include "math/Vector2F.h"
#include "object/ExtensionType.h"
#include "object/ObjectExtension.h"
#include "physics/PixelCollision.h"

#include <cstdint>
#include <memory>
#include <vector>

// Links an object to its body: pushes the material into the Model, keeps the body's mask in
// step with the picture shown (or the alternative collision image), switches the object's
// collisions, and keeps the collision reports of the step and the newest ten for scripts.
// Updated last among the object's extensions, so the shape follows the other extensions' moves.
class PhysicsExtension final : public ObjectExtension<ET_Physics>
{
public:
    // Copied as a whole between the current and the start state.
    struct Params
    {
        bool updating = false;          // set while UpdateNow runs
        bool collisionsEnabled = true;  // SetCollisionsEnabled
        bool reportsRead = false;       // a script fetched the kept reports
        int32_t collisionTolerance = 0; // "collision_tolerance": carried for the data files
        bool sleepEnabled = true;       // "sleep_enabled"
        Fixed restitution;              // "restitution"
        Fixed mass = Fixed(10);         // "mass"
        Fixed kineticFriction;          // "kinetic_friction"
        Fixed staticFriction;           // "static_friction"
        // "keep_upright": the body turns with the ground it stands on, never over (a cart
        // keeps its wheels down); in the air it turns freely.
        bool keepUpright = false;
    };
    // The step's reports grow with its contacts; the kept ones are the newest ten.
    using StepReports = std::vector<WorldCollisionReport>;
    using KeptReports = RecentCollisionReports<extconst::KeptReportCount>;

    explicit PhysicsExtension(Object* owner) : ObjectExtension(owner) {}
    PhysicsExtension(const PhysicsExtension& other);
    PhysicsExtension& operator=(const PhysicsExtension&) = delete;

    // Reads the material keys present, then applies them to the owner's body (a prototype
    // without an owner only stores them).
    void LoadParams(LuaTable& table) override;
    // Same parameters, collisions on, flags and reports cleared, applied to the new body.
    std::unique_ptr<ObjectExtensionBase> Clone(Object* newOwner) const override;
    // Keeps a body awake when sleep is off, stands an upright body on its ground, rebuilds
    // the shape when the image, the facing or the flip changed since the last build.
    void Update(Fixed dt) override;
    bool DoesNotNeedUpdate() const override { return true; }
    void Save(LuaTable&) override {}
    void Load(LuaTable&) override { UpdateCollisionShape(); }
    void Reset() override;
    void SaveStartState() override { m_start = m_params; }

    void SetCollisionsEnabled(bool enabled) { m_params.collisionsEnabled = enabled; }
    bool IsCollisionEnabled() const { return m_params.collisionsEnabled; }
    // Stamps the current image's hit mask into the body's shape, turned to the owner's stored
    // facing about the frame's origin and mirrored when flipped. Nothing while collisions are
    // off or without an image.
    void UpdateCollisionShape();
    // Mass, restitution and frictions into the owner's body, then the shape.
    void ApplyParams();
    // One Update outside the simulation step (the editor's), flagged as such.
    void UpdateNow(Fixed dt);

    // The collision pass hands each report of the owner here.
    void AddCollisionReport(const WorldCollisionReport& report);
    // Start of every collision pass: empties the step's reports, and the kept ones once read.
    void ClearCollisionReports();
    const StepReports& GetStepCollisionReports() const { return m_stepReports; }
    const KeptReports& GetKeptCollisionReports() const { return m_keptReports; }
    // What a script's GetCollisionReports receives: the kept reports, marked read.
    const KeptReports& ReadCollisionReports();
    // The new hero takes over the old one's reports and collision state (GUIDs renamed).
    void TakeOverFrom(const PhysicsExtension& other);

    const Params& GetParams() const { return m_params; }
    const Params& GetStartParams() const { return m_start; }
    // The image the shape was last built from (null before the first build).
    const SpritePtr& GetCachedImage() const { return m_cachedImage; }

    // Process-wide count of shape builds, for measuring how often the expensive step runs.
    static uint64_t GetShapeBuildCount();

private:
    // A body with ground under it within its reach takes the ground's slope as its facing,
    // its turning stopped.
    void StandOnGround(Object& owner);
    // The alternative collision image when active, else the owner's current frame.
    SpritePtr CurrentImage() const;
    void ClearCache();
    // The image's hit mask as a shape (rebuilt only when the image changes).
    const PixelCollision* SourceShape(const SpritePtr& image);
    void StampImage(const SpritePtr& image);

    Params m_start;
    Params m_params;
    StepReports m_stepReports;
    KeptReports m_keptReports;
    SpritePtr m_cachedImage;
    Vector2F m_cachedFacing;
    bool m_cachedFlipped = false;
    // The hit mask of m_sourceImage as a pixel shape, shared with the other bodies showing the
    // same bitmap (null without one).
    SpritePtr m_sourceImage;
    std::shared_ptr<const PixelCollision> m_source;
    // What the body's mask was last turned from. The turn reads the facing only to 16.16
    // precision, so a body that turns by less (one settling on its ground) keeps its mask, and
    // only its offset, which follows the full facing, is set again.
    struct Turned
    {
        const PixelCollision* shape = nullptr; // the body's shape written (null: none)
        int32_t cos = 0, sin = 0;              // the facing at 16.16
        bool flipped = false;
        int width = 0, height = 0; // the mask made
        Vector2F offset;           // the offset the turn gave it
    };
    Turned m_turned;
};
