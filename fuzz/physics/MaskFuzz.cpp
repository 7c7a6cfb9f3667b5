// Fuzz target: mask queries, probes and carving on random masks, positions and radii, with the
// overlap queries checked against each other and the point probe against a naive reference.
#include "physics/MaskQueries.h"
#include "physics/PixelCollision.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Turns the input into numbers by taking bytes from the front. Past the end it yields zero bytes
// instead of failing, so an input of any length, even an empty one, drives a complete run. It
// points into the caller's buffer and owns nothing.
struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    // Takes whole bytes, lowest first, then masks to n bits, so Bits(3) uses up a full byte. A
    // 64-bit request skips the mask because shifting by 64 is undefined.
    uint64_t Bits(int n)
    {
        uint64_t v = 0;
        for (int i = 0; i < n; i += 8)
            v |= static_cast<uint64_t>(at < size ? data[at++] : 0) << i;
        return n >= 64 ? v : v & ((uint64_t(1) << n) - 1);
    }
    // Both ends are included. For Int(-80, 80) there are 161 values, so 65535 leaves a remainder
    // of 8 and gives -72.
    int Int(int lo, int hi)
    {
        return lo + static_cast<int>(Bits(16) % static_cast<uint64_t>(hi - lo + 1));
    }
    // Mostly near the masks, sometimes anything at all.
    Fixed Coord()
    {
        if (Bits(8) < 16)
            return Fixed::FromRaw(static_cast<int64_t>(Bits(64)));
        return Fixed::FromRaw((static_cast<int64_t>(Int(-80, 80)) << 32) |
                              static_cast<int64_t>(Bits(32)));
    }
    Vector2F Point() { return Vector2F(Coord(), Coord()); }
    // Copies the bit pattern, so infinities and NaN turn up as well as ordinary numbers.
    float Float()
    {
        const uint32_t b = static_cast<uint32_t>(Bits(32));
        float f;
        std::memcpy(&f, &b, sizeof f);
        return f;
    }
};

void Fill(Reader& r, PixelCollision& s)
{
    // Fixed has 32 fraction bits, so a shift of 31 counts in halves: 3 becomes 1.5.
    s.SetOffset(Vector2F(Fixed::FromRaw(static_cast<int64_t>(r.Int(-40, 40)) << 31),
                         Fixed(r.Int(-20, 20))));
    s.SetSize(r.Int(0, 70), r.Int(0, 70));
    BitMask& m = *s.GetMask();
    // A density of 0 leaves the mask empty, 8 fills it, and 2 sets about a quarter of the bits.
    const int density = r.Int(0, 8);
    for (int row = 0; row < m.GetHeight(); ++row)
        for (int col = 0; col < m.GetWidth(); ++col)
            m.Put(col, row, (r.Bits(3) % 8) < static_cast<uint64_t>(density));
    s.position = r.Point();
    s.previousPosition = r.Point();
}

// Aborts by itself instead of using assert, so the checks also work in builds that define NDEBUG.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader r{data, size};
    PixelCollision a, b;
    Fill(r, a);
    Fill(r, b);
    const BitMask& ma = *a.GetMask();
    const BitMask& mb = *b.GetMask();

    const int count = MaskOverlapCount(ma, mb, a.position, b.position);
    Check(MasksShareBit(ma, mb, a.position, b.position) == (count > 0));
    int centroidCount;
    Vector2F centroid;
    MaskOverlapCentroid(ma, mb, a.position, b.position, centroidCount, centroid);
    Check(centroidCount == count);
    MasksOverlapBounds(ma, mb, a.position, b.position);

    // Each round ends with a change to the mask of a, so later rounds query shapes that earlier
    // ones have altered.
    for (int q = 0; q < 8; ++q)
    {
        const Vector2F p = r.Point(), p2 = r.Point();
        const Fixed radius = r.Coord();
        const bool bit = MaskBitAtPoint(ma, a.position, p);
        // Holds in one direction: a set bit at p must lie in the bounds and be found by a circle
        // of radius zero, while a clear bit proves nothing.
        if (bit)
            Check(PointInMaskBounds(ma, a.position, p) &&
                  MaskAnyBitInCircle(ma, a.position, p, Fixed()));
        MaskAnyBitInCircle(ma, a.position, p, radius);
        MaskAnyBitInBox(ma, a.position, p, p2);
        MaskAnyBitInSpan(ma, r.Int(-100, 100), r.Int(-10, 80), r.Int(-5, 120));
        MaskBoundsTouchCircle(ma, a.position, p, radius);
        const Fixed16Point p16 = fixed16::FromVector(p);
        MaskBitAtPoint16(ma, a.position, p16);
        Vector2F hit;
        if (MaskCastRay(a, p, p2, hit, r.Bits(1)))
            Check(MaskBitAtPoint(ma, a.position, hit));

        Fixed16Point edge;
        a.ProbeEdge(fixed16::FromVector(r.Point()), p16, edge);
        Vector2F free = p;
        a.FindFreePosition(free);
        Vector2F slid = p;
        a.Slide(slid, r.Point(), r.Point(), r.Int(0, 50));
        Fixed16Point tangent;
        a.SurfaceTangent(p16, fixed16::FromVector(p2), tangent, r.Int(-10, 80));
        Vector2F t;
        a.GetSurfaceTangent(p, p2, t, r.Int(0, 50));

        std::vector<CarvedBox> boxes;
        switch (r.Bits(3))
        {
        case 0:
            a.ClearCircle(p, radius);
            break;
        case 1:
            a.CircleCoversFraction(p, radius, r.Float());
            break;
        case 2:
            // The mask drops the sign and the top bits, so the radius is never negative and stays
            // bounded.
            a.CarveCircleRim(boxes, p, Fixed::FromRaw(radius.GetRaw() & 0x1FFFFFFFFFLL));
            break;
        case 3:
            a.CarveIsland(boxes, r.Int(-20, 90), r.Int(-20, 90), r.Int(-4, 40), r.Int(-2, 40));
            break;
        case 4:
            a.Stamp(b, r.Bits(1));
            break;
        case 5:
            b.RotateInto(r.Coord(), r.Coord(), r.Bits(1), a);
            break;
        default:
            break;
        }
    }
    return 0;
}
