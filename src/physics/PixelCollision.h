// A collision shape made of a pixel mask: bodies and the level terrain.
#pragma once

#include "math/Fixed.h"
#include "physics/BitMask.h"
#include "physics/Collision.h"
#include "physics/Fixed16.h"

#include <memory>
#include <optional>
#include <vector>

// A world-space box carved out of a mask: the two corner cells plus the shape position.
struct CarvedBox
{
    Vector2F first;
    Vector2F last;
};

// A mask placed at position + offset. The mask exists after the first SetSize.
class PixelCollision : public Collision
{
public:
    PixelCollision() = default;
    int GetType() const override { return 1; }
    void RestoreState() override;
    void SaveState() override;

    // Creates the mask or clears and resizes it; the mask origin becomes the offset.
    void SetSize(int width, int height);
    void SetOffset(const Vector2F& offset);
    const Vector2F& GetOffset() const { return m_offset; }
    BitMask* GetMask() { return m_mask ? &*m_mask : nullptr; }
    const BitMask* GetMask() const { return m_mask ? &*m_mask : nullptr; }

    // Builds dest's mask as this mask rotated by (cos, sin) and mirrored first when flip is set,
    // centred on this mask's centre. Computed in 16.16 through floats.
    void RotateInto(Fixed cos, Fixed sin, bool flip, PixelCollision& dest) const;

    // Carving; centres are relative to the shape position (the mask origin is the corner).
    // Clears the inner columns of the circle walk's spans; true when any span lay in the mask.
    bool ClearCircle(const Vector2F& centre, Fixed radius);
    // True once the set bits under the circle walk reach max(1, trunc(fraction * set bits)).
    bool CircleCoversFraction(const Vector2F& centre, Fixed radius, float fraction) const;
    // CarveIsland at the eight octant points of every circle-walk step; true when any carved.
    bool CarveCircleRim(std::vector<CarvedBox>& boxes, const Vector2F& centre, Fixed radius);
    // Clears the inside of the smallest box around cell (x, y), doubling the half-size up to
    // `attempts` times, whose border is clear; appends the box and returns true when it cleared.
    bool CarveIsland(std::vector<CarvedBox>& boxes, int x, int y, int halfSize, int attempts);

    // Terrain operations.
    // The level terrain: 1124 x 1018 cells placed at (-50, -200).
    static std::unique_ptr<PixelCollision> CreateLevelMask();
    // The terrain's size and position again with every bit clear.
    void ResetLevelMask();
    // Writes value into this mask wherever other has a set cell (cells outside are ignored).
    void Stamp(const PixelCollision& other, bool value);
    // First solid point from `from` toward `to` stepping whole units; see MaskCastRay.
    bool CastRay(const Vector2F& from, const Vector2F& to, Vector2F& hit, bool ignoreStart) const;
    // From a solid start: the first free point walking back by step. From a free start: the
    // last free point before solid walking forward; false when the walk leaves the mask or
    // the step is zero.
    bool ProbeEdge(const Fixed16Point& step, const Fixed16Point& start, Fixed16Point& out) const;
    // Nearest point (radius 10 at most) whose solidity differs from the point's; a buried
    // point ends on the surface along a ray back toward it. False leaves the point unchanged.
    bool FindFreePosition(Vector2F& point) const;
    // Walks along the surface: up to count steps of `step` while solid, backing off by `back`
    // while the point behind stays solid. Returns true.
    bool Slide(Vector2F& point, const Vector2F& step, const Vector2F& back, int count) const;
    // Surface direction from a fan of up to 50 edge probes across `direction`.
    void SurfaceTangent(const Fixed16Point& centre, const Fixed16Point& direction,
                        Fixed16Point& out, int probes) const;
    // Mean of two estimates half a unit left and right of the position, normalised.
    void GetSurfaceTangent(const Vector2F& position, const Vector2F& direction, Vector2F& out,
                           int probes) const;
    void GetSurfaceTangentAt(const Vector2F& position, const Vector2F& direction, Vector2F& out,
                             int probes) const;

private:
    Vector2F m_savedOffset;
    Vector2F m_offset;
    // Held in place: the contact search reads a shape's mask right after the shape.
    std::optional<BitMask> m_mask;
};
