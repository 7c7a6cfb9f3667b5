// The rolling extension: a walker that curls up, rolls along the ground and launches itself.
#pragma once

#include "math/Vector2F.h"
#include "object/ExtensionType.h"
#include "object/ObjectExtension.h"

#include <cstdint>

// While rolling, the owner's walking extension is in WES_Rolling and the body follows the
// terrain through TryRoll (called by the walker's update and the collision pass). A roll that
// cannot go on becomes a launch: a push against gravity that fades over a number of frames and
// can be re-armed a few times.
class RollingExtension final : public ObjectExtension<ET_Rolling>
{
public:
    // Parameters and state; the start copy and the live copy.
    struct Block
    {
        Fixed frontOffset;           // "front_rolling_offset": foot to the front probe
        Fixed backOffset;            // "back_rolling_offset": foot to the back probe
        Fixed centreOffset;          // (front + back) / 2
        Fixed speedDecay = Fixed(1); // "rolling_speed_decay", negated and clamped to [0, 1]
        int32_t rollCounter = 0;     // 2 after a roll step, counted down by Update
        Vector2F rollAnchor;         // body centre placed by the last roll step
        Vector2F launchDirection;    // perpendicular of the facing at the last launch
        int32_t launchFramesLeft = 0;
        int32_t launchHolds = 0;
        int32_t maxLaunchFrames = 0; // "max_launch_frames"
        int32_t maxLaunchHolds = 0;  // "max_launch_hold_frames"
    };

    explicit RollingExtension(Object* owner) : ObjectExtension(owner) {}
    RollingExtension(const RollingExtension& other) = default;

    void LoadParams(LuaTable& table) override;
    std::unique_ptr<ObjectExtensionBase> Clone(Object* newOwner) const override;
    // Spin back on, the roll counter down, and the launch push while frames are left.
    void Update(Fixed dt) override;
    void Save(LuaTable&) override {}
    void Load(LuaTable&) override {}
    void Reset() override { m_live = m_start; }
    void SaveStartState() override { m_start = m_live; }

    // The owner's walker is in WES_Rolling.
    bool IsRolling() const;
    // Re-arms a launch while not rolling; out of a roll, starts one at once.
    void Launch();
    // One roll step along the terrain; on failure it launches and returns false.
    bool TryRoll();
    Fixed GetCentreOffset() const { return m_live.centreOffset; }
    const Block& GetBlock() const { return m_live; }

private:
    Block m_start;
    Block m_live;
};
