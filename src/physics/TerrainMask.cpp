// Terrain-mask operations: stamping, edge probes, free-position search, sliding and the
// surface tangent. The probes run in 16.16 integers and floats in a fixed order.
#include "physics/MaskQueries.h"
#include "physics/PhysicsConstants.h"
#include "physics/PixelCollision.h"
#include "physics/Rotation.h"

#include <algorithm>

using maskdetail::Floor;

// Builds and edits a mask of solid cells, and answers where its surface lies and which way it
// runs. The const queries take world points and test them against the mask at its position, partly
// in 16.16 integers where 65536 is one unit. The tangent functions rest on ProbeEdge, which
// SurfaceTangent runs along a row of parallel starts, while Slide first uses FindFreePosition to
// bring its point onto solid ground.
std::unique_ptr<PixelCollision> PixelCollision::CreateLevelMask()
{
    auto shape = std::make_unique<PixelCollision>();
    shape->SetSize(physics::TerrainWidth, physics::TerrainHeight);
    shape->MoveTo(Vector2F(physics::TerrainX, physics::TerrainY));
    return shape;
}

// Takes the same size and corner constants as CreateLevelMask; the two must agree, or a reset mask
// would cover another area than a new one.
void PixelCollision::ResetLevelMask()
{
    SetSize(physics::TerrainWidth, physics::TerrainHeight);
    MoveTo(Vector2F(physics::TerrainX, physics::TerrainY));
}

void PixelCollision::Stamp(const PixelCollision& other, bool value)
{
    if (!m_mask || !other.m_mask || &other == this)
        return;
    const BitMask& src = *other.m_mask;
    BitMask& dst = *m_mask;
    // The source's corner in this mask's cells: source column c lands on column c + dx.
    const int64_t dx = Floor(((other.position.x + other.m_offset.x) - position.x) - m_offset.x);
    const int64_t dy = Floor(((other.position.y + other.m_offset.y) - position.y) - m_offset.y);
    // Clips the loops to the cells both masks have, so Get and Put stay in range. With a source 20
    // wide and a target 100 wide, dx = -5 copies columns 5 to 19 and dx = 90 columns 0 to 9. Masks
    // that do not meet give an empty range.
    const int64_t rowBegin = std::max<int64_t>(0, -dy),
                  rowEnd = std::min<int64_t>(src.GetHeight(), dst.GetHeight() - dy);
    const int64_t colBegin = std::max<int64_t>(0, -dx),
                  colEnd = std::min<int64_t>(src.GetWidth(), dst.GetWidth() - dx);
    // Only solid source cells write, so `value` true adds the other shape and false cuts it out;
    // its empty cells leave this mask as it was.
    for (int64_t row = rowBegin; row < rowEnd; ++row)
        for (int64_t col = colBegin; col < colEnd; ++col)
            if (src.Get(static_cast<int>(col), static_cast<int>(row)))
                dst.Put(static_cast<int>(col + dx), static_cast<int>(row + dy), value);
}

bool PixelCollision::CastRay(const Vector2F& from, const Vector2F& to, Vector2F& hit,
                             bool ignoreStart) const
{
    return MaskCastRay(*this, from, to, hit, ignoreStart);
}

// Walks in whole steps to where solid and empty meet, and returns the empty point beside the edge.
// With cells solid from y = 10 on and a step of (0, 1), a start at y = 7 tries 8, 9 and 10 and
// backs up to 9; a start at y = 12 tries 11, 10 and 9 and also gives 9.
bool PixelCollision::ProbeEdge(const Fixed16Point& step, const Fixed16Point& start,
                               Fixed16Point& out) const
{
    // A zero step would never leave the start point.
    if (!m_mask || (step.x == 0 && step.y == 0))
        return false;
    const BitMask& mask = *m_mask;
    // The 16.16 tests of MaskBitAtPoint16 and PointInMaskRect16 with the corner converted once.
    // The walk runs in 64 bits and ends at the mask's edge, long before anything could wrap.
    const int64_t x0 = fixed16::FromFixed(position.x + mask.origin.x);
    const int64_t y0 = fixed16::FromFixed(position.y + mask.origin.y);
    const int64_t x1 = x0 + static_cast<int64_t>(mask.GetWidth()) * 65536;
    const int64_t y1 = y0 + static_cast<int64_t>(mask.GetHeight()) * 65536;
    const auto inRect = [&](int64_t x, int64_t y)
    { return x >= x0 && x < x1 && y >= y0 && y < y1; };
    const auto solid = [&](int64_t x, int64_t y)
    {
        // The rectangle test comes first: it keeps the differences from being negative and the
        // cell indices within the mask. The shift drops the fraction, so 2.5 units from the corner
        // is cell 2.
        return inRect(x, y) &&
               mask.Get(static_cast<int>((x - x0) >> 16), static_cast<int>((y - y0) >> 16));
    };
    int64_t px, py;
    if (MaskBitAtPoint(mask, position, fixed16::ToVector(start)))
    {
        // From a solid start the walk goes against the step. Outside the rectangle nothing is
        // solid, so leaving the mask ends the walk as an edge too.
        px = int64_t(start.x) - step.x, py = int64_t(start.y) - step.y;
        while (solid(px, py))
            px -= step.x, py -= step.y;
    }
    else
    {
        px = int64_t(start.x) + step.x, py = int64_t(start.y) + step.y;
        while (!solid(px, py))
        {
            // Going forward, leaving the mask means there is no edge ahead, and `out` stays
            // untouched.
            if (!inRect(px, py))
                return false;
            px += step.x, py += step.y;
        }
        px -= step.x, py -= step.y;
    }
    out = {static_cast<int32_t>(std::clamp<int64_t>(px, INT32_MIN, INT32_MAX)),
           static_cast<int32_t>(std::clamp<int64_t>(py, INT32_MIN, INT32_MAX))};
    return true;
}

// Looks for a nearby point of the opposite state: an empty one from a solid point, a solid one
// from an empty point. Circles are tried from small to large, up to 10, and `point` is unchanged
// when none matches.
bool PixelCollision::FindFreePosition(Vector2F& point) const
{
    if (!m_mask)
        return false;
    const BitMask& mask = *m_mask;
    const bool inside = MaskBitAtPoint(mask, position, point);
    for (int n = 0; n <= 10; ++n)
    {
        const bool found = maskdetail::MidpointCircle(
            n,
            [&](int64_t x64, int64_t y64)
            {
                const int x = static_cast<int>(x64), y = static_cast<int>(y64);
                // The eight mirror images of one circle point. The first match wins, so this order
                // decides between equally distant candidates.
                const int offsets[8][2] = {{-x, y}, {x, y}, {-x, -y}, {x, -y},
                                           {-y, x}, {y, x}, {-y, -x}, {y, -x}};
                for (const auto& o : offsets)
                {
                    const Vector2F q = point + Vector2F(o[0], o[1]);
                    if (MaskBitAtPoint(mask, position, q) == inside)
                        continue;
                    Vector2F result = q;
                    if (inside)
                    {
                        // The empty point may lie some way off the surface, so a ray back towards
                        // the original point replaces it with its hit, if there is one.
                        Vector2F hit;
                        if (MaskCastRay(*this, q, point, hit, false))
                            result = hit;
                    }
                    point = result;
                    return true;
                }
                return false;
            });
        if (found)
            return true;
    }
    return false;
}

// Moves the point along solid cells by up to `count` steps, following the surface with `back`.
// With step (1, 0), back (0, 1) and ground that begins at y = 8 in the next column, a point at (0,
// 10) goes to (1, 10) and then up to (1, 8).
bool PixelCollision::Slide(Vector2F& point, const Vector2F& step, const Vector2F& back,
                           int count) const
{
    if (!m_mask)
        return true;
    const BitMask& mask = *m_mask;
    if (!MaskBitAtPoint(mask, position, point))
        FindFreePosition(point);
    const bool noBack = !back.x.IsNonZero() && !back.y.IsNonZero();
    // With a zero step every round after the first leaves the point where it is.
    if (!step.x.IsNonZero() && !step.y.IsNonZero())
        count = std::min(count, 1);
    // A tiny back step could take billions of rounds to leave the mask; the cap is far beyond
    // what a whole-unit back step ever needs.
    const int maxBackSteps = 1 << 16;
    for (int i = 0; i < count; ++i)
    {
        // Tested before moving, so the point never steps off solid cells; the first empty target
        // ends the slide.
        const Vector2F q = point + step;
        if (!MaskBitAtPoint(mask, position, q))
            break;
        point = q;
        if (noBack)
            continue;
        for (int k = 0; k < maxBackSteps && MaskBitAtPoint(mask, position, point - back); ++k)
            point = point - back;
    }
    return true;
}

// Measures the surface's distance at a row of starts across `direction`, then averages the slopes
// between starts placed symmetrically about the middle.
void PixelCollision::SurfaceTangent(const Fixed16Point& centre, const Fixed16Point& direction,
                                    Fixed16Point& out, int probes) const
{
    // The upper limit is the size of `h`. With fewer than two probes there is no pair and the sum
    // stays zero.
    const int n = std::clamp(probes, 0, physics::MaxFanProbes);
    // The row runs at right angles to `direction`, with gaps of its length. Five probes stand at
    // -2 to 2 around the centre, four at -2 to 1.
    const int64_t sx = direction.y, sy = -int64_t(direction.x);
    const int64_t half = n / 2;
    const int64_t s0x = centre.x - ((sx * (half << 16)) >> 16);
    const int64_t s0y = centre.y - ((sy * (half << 16)) >> 16);
    int64_t h[physics::MaxFanProbes];
    for (int i = 0; i < n; ++i)
    {
        const Fixed16Point si{static_cast<int32_t>(s0x + i * sx),
                              static_cast<int32_t>(s0y + i * sy)};
        Fixed16Point e;
        if (ProbeEdge(direction, si, e))
        {
            // Length has no sign. If one more step along `direction` comes nearer to the start,
            // the edge lies behind it and the distance turns negative: an edge at -3 moves to -2,
            // so it counts as -3.
            int64_t d = fixed16::Length(int64_t(e.x) - si.x, int64_t(e.y) - si.y);
            if (d != 0 && fixed16::Length(int64_t(e.x) + direction.x - si.x,
                                          int64_t(e.y) + direction.y - si.y) < d)
                d = -d;
            h[i] = d;
        }
        else
            h[i] = physics::NoEdgeDistance16;
    }
    int64_t sumX = 0, sumY = 0;
    // Pairs go from the middle outwards: (3, 1) and (4, 0) for five probes, leaving out the middle
    // one, and (2, 1) and (3, 0) for four.
    for (int j = n / 2 + (n % 2), k = n / 2 - 1; k >= 0 && j < n; ++j, --k)
    {
        const int64_t t = int64_t(j - k) << 16;
        const int64_t e = h[j] - h[k];
        const int64_t w = fixed16::Length(t, e);
        if (w != 0)
        {
            // Each pair adds a vector of unit length, so wide pairs do not outweigh narrow ones: a
            // run of 4 and a rise of 3 add 0.8 and 0.6.
            sumX += (t << 16) / w;
            sumY += (e << 16) / w;
        }
    }
    const auto toFixed = [](int64_t v)
    {
        const float units = static_cast<float>(v) / 65536.0f;
        return Fixed(units);
    };
    Vector2F sum(toFixed(sumX), toFixed(sumY));
    // The sum is in the row's own frame, where `direction` is (0, 1); this turns it into world
    // axes.
    Vector2F rotated = physics::RotateByAngleBetween(Vector2F(0, 1), fixed16::ToFixed(direction.x),
                                                     fixed16::ToFixed(direction.y), sum);
    rotated.Normalize();
    out = fixed16::FromVector(rotated);
}

// Averages the tangents of two rows shifted in x to either side of `pos`, which softens the effect
// of single cells. The average of two unit vectors can be shorter than one, hence the second
// Normalize.
void PixelCollision::GetSurfaceTangent(const Vector2F& pos, const Vector2F& direction,
                                       Vector2F& out, int probes) const
{
    const Fixed16Point d = fixed16::FromVector(direction);
    const Fixed16Point left{fixed16::FromFixed(pos.x - physics::Half), fixed16::FromFixed(pos.y)};
    const Fixed16Point right{fixed16::FromFixed(pos.x + physics::Half), fixed16::FromFixed(pos.y)};
    Fixed16Point t1, t2;
    SurfaceTangent(left, d, t1, probes);
    SurfaceTangent(right, d, t2, probes);
    out = (fixed16::ToVector(t1) + fixed16::ToVector(t2)) * physics::Half;
    out.Normalize();
}

void PixelCollision::GetSurfaceTangentAt(const Vector2F& pos, const Vector2F& direction,
                                         Vector2F& out, int probes) const
{
    Fixed16Point t;
    SurfaceTangent(fixed16::FromVector(pos), fixed16::FromVector(direction), t, probes);
    out = fixed16::ToVector(t);
}
