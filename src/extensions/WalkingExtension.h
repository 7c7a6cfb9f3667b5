// The walking extension: a creature that walks along the terrain by itself.
#pragma once

#include "math/Colour.h"
#include "math/Vector2F.h"
#include "object/ExtensionType.h"
#include "object/ObjectExtension.h"

#include <cstdint>
#include <string>
#include <vector>

// Walker states, as scripts name them (WalkingExtension.WES_Walking and so on).
enum WalkingState : int32_t
{
    WES_Walking = 0,
    WES_Rise = 1,
    WES_Falling = 2,
    WES_Jumping = 3,
    WES_Standing = 4,
    WES_Rolling = 5,
    WES_Inactive = 6,
};

// A state machine that moves the body kinematically while on the ground (walking, standing,
// rising) and hands it to the physics world in the air (falling, jumping). It follows the
// terrain's surface up to a maximum slope, turns or stops when blocked, jumps or trips at
// edges, lands, and can be knocked over. It plays the motions "walking", "standing", "rise",
// "jump_begin", "jump_end", "switch" and "knock". All arithmetic is Fixed, in a fixed order.
class WalkingExtension final : public ObjectExtension<ET_Walking>
{
public:
    // Everything a level restart restores; copied whole by SaveStartState and Reset.
    struct Record
    {
        bool useRotation = false; // the probe follows the rotation while falling too
        bool doesJump = false;    // jump or trip at edges; turn back when blocked
        bool turnsAround = false; // a jump is played as a turn-about, with debris
        bool isHit = false;       // moving objects can knock it over
        Fixed speed;              // distance per update (the speed table's entry while walking)
        Fixed hitSpeedThreshold;
        bool autoWalks = false; // rise and walk on after landing
        Fixed walkingOffset;    // from the position to the feet
        std::string altStandingMotion;
        bool altStandingOn = false;
        std::string altFallingCollisionAnim;
        std::string altWalkingCollisionAnim;
        int32_t turnAroundThreshold = 200; // collision count ahead that blocks
        Vector2F jumpForce;
        Vector2F tripForce;
        Fixed maxSlope; // radians
        Fixed edgeSnap = Fixed(1);
        int32_t state = WES_Falling;
        Fixed minFallTime = Fixed(0.5); // seconds in the air before a landing
        bool jumpBegun = false;
        bool jumpLanded = false;
        bool walkedLastUpdate = false;
        std::vector<int32_t> noWalkFrames; // 0-based frames of no advance
        std::vector<Fixed> speedTable;     // walking speed per animation frame
        Fixed fallTime;
        bool delayLanding = false; // lasts to the end of the update
        int32_t jumpDelayCounter = 0;
        int32_t jumpingDelay = 2; // updates between the take-off and the impulse
        Vector2F probeStart;
        Vector2F probeEnd;
    };

    explicit WalkingExtension(Object* owner);
    WalkingExtension(const WalkingExtension& other) = default;

    void LoadParams(LuaTable& table) override;
    std::unique_ptr<ObjectExtensionBase> Clone(Object* newOwner) const override;
    void Update(Fixed dt) override;
    void Save(LuaTable&) override {}
    void Load(LuaTable&) override {}
    // Level restart: the start record, no fall time, zero vectors and the debris colour of
    // the level's theme.
    void Reset() override;
    void SaveStartState() override { m_start = m_live; }

    // Script operations (bound under these names; the script's "Reset" is ResetWalking).
    int GetState() const { return m_live.state; }
    // From standing only; otherwise "StartWalking called while not standing! Ignoring...".
    void StartWalking();
    // From walking only; otherwise "StopWalking called while not walking! Ignoring...".
    void StopWalking();
    // Into the air: falling, physics on, fall time and jump state cleared.
    void ResetWalking();
    // true always resets to falling; false deactivates a walker that is not inactive yet.
    void SetActive(bool on);
    void SetAltStandingMotionOn(bool on) { m_live.altStandingOn = on; }
    // No landing during the current update.
    void DelayLanding() { m_live.delayLanding = true; }
    // Takes back every force this walker applied since the last clear.
    void CancelPreviousForces();
    // Scripts count frames from 1.
    void SetNoWalkFrame(int frame) { m_live.noWalkFrames.push_back(frame - 1); }
    // One call per animation frame, in frame order.
    void SetWalkSpeed(Fixed speed) { m_live.speedTable.push_back(speed); }
    // The new hero continues what the old one was doing.
    void TakeOverFrom(const WalkingExtension& other);

    // Exit action of the old state (always), then the new state when it differs.
    void SetState(int state);
    // position + perp(stored facing) x walking offset.
    Vector2F GetFootPosition() const;
    // The position that puts the feet at `foot` for the facing.
    Vector2F GetCentreForFoot(const Vector2F& foot, const Vector2F& facing) const;
    void PlaceFootAt(const Vector2F& foot);
    // Sets the probe segment under the feet for the current state and gravity.
    void UpdateGroundProbe();

    const Record& GetRecord() const { return m_live; }
    const Record& GetStartRecord() const { return m_start; }
    Fixed GetMaxSlope() const { return m_live.maxSlope; }
    const Vector2F& GetLastAppliedForce() const { return m_lastAppliedForce; }
    // The Simulator clears it at the start of every step's object updates.
    void ClearLastAppliedForce() { m_lastAppliedForce = Vector2F(); }
    const Colour& GetDebrisColour() const { return m_debrisColour; }
    // The ground direction of the current gravity: g' = (0, sign of gravity's y).
    static Vector2F GravityDirection();

private:
    void UpdateAltCollision();
    Vector2F ToWorldForce(const Vector2F& force) const;
    void ApplyTripForce();
    void SpawnDebris();

    void UpdateWalking();
    void UpdateRise();
    void UpdateFalling(Fixed dt);
    void UpdateJumping(Fixed dt);
    void UpdateStanding();

    // Terrain following (WalkingTerrain.cpp).
    bool CheckHit();
    void CheckBlocked();
    bool CheckGround();
    bool WalkStep();
    bool TryLand();
    // A falling walker whose body has come to rest without landing (caught on the corner of a
    // ledge, or against a wall) lands on the nearest ground within its reach instead of hanging
    // in the air for good.
    bool LandFromRest();
    bool FollowCorner(const Vector2F& foot);

    Record m_start;
    Record m_live;
    Vector2F m_positionBeforeStep;
    Vector2F m_facingBeforeStep;
    Vector2F m_lastAppliedForce;
    Colour m_debrisColour;
    // The body's position when the current update began.
    Vector2F m_stepStart;
};
