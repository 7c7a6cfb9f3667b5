// The radial buttons' rings round the selection.
#include "creator/ui/LevelEditorRadial.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTwoPiF = 6.28318530717958647692f;
constexpr int kSamples = 720; // candidate angles per ring
constexpr int kMaxRings = 8;
constexpr float kWidenStep = 6.0f; // px, how far one ring is widened at a time

struct Ring
{
    Vector2 centre;
    float rx = 0.0f;
    float ry = 0.0f;
    // A ring round a larger box is the box's own outline grown by rx, ry (half sides): an
    // ellipse round a long box stands far off its ends.
    bool box = false;
    // Angle 0 is the top; angles grow clockwise on screen (y down). On a box outline the angle
    // is the part of the way round, so equal steps are equal lengths.
    Vector2 At(float angle) const
    {
        if (!box)
            return Vector2(centre.x + rx * std::sin(angle), centre.y - ry * std::cos(angle));
        const float perimeter = 4.0f * (rx + ry);
        float d = std::fmod(angle / kTwoPiF, 1.0f);
        if (d < 0.0f)
            d += 1.0f;
        d *= perimeter;
        const float legs[] = {rx, 2.0f * ry, 2.0f * rx, 2.0f * ry, rx};
        if (d < legs[0])
            return Vector2(centre.x + d, centre.y - ry);
        d -= legs[0];
        if (d < legs[1])
            return Vector2(centre.x + rx, centre.y - ry + d);
        d -= legs[1];
        if (d < legs[2])
            return Vector2(centre.x + rx - d, centre.y + ry);
        d -= legs[2];
        if (d < legs[3])
            return Vector2(centre.x - rx, centre.y + ry - d);
        d -= legs[3];
        return Vector2(centre.x - rx + d, centre.y - ry);
    }
};

class Placer
{
public:
    Placer(const Vector2& selectionMin, const Vector2& selectionMax, const Vector2& areaMin,
           const Vector2& areaMax, float size, float gap)
        : m_selMin(selectionMin), m_selMax(selectionMax), m_areaMin(areaMin), m_areaMax(areaMax),
          m_half(size * 0.5f), m_gap(gap)
    {
    }

    // Inside the area, clear of the selection and of every button placed so far.
    bool Fits(const Vector2& p) const
    {
        if (p.x - m_half < m_areaMin.x || p.x + m_half > m_areaMax.x ||
            p.y - m_half < m_areaMin.y || p.y + m_half > m_areaMax.y)
            return false;
        const float reach = m_half + m_gap;
        if (p.x + reach > m_selMin.x && p.x - reach < m_selMax.x && p.y + reach > m_selMin.y &&
            p.y - reach < m_selMax.y)
            return false;
        return std::all_of(placed.begin(), placed.end(),
                           [&](const Vector2& q) { return Apart(p, q); });
    }

    bool Apart(const Vector2& a, const Vector2& b) const
    {
        const float side = 2.0f * m_half + m_gap;
        return std::fabs(a.x - b.x) >= side || std::fabs(a.y - b.y) >= side;
    }

    // Whether every point fits and the points are apart from each other.
    bool AllFit(const std::vector<Vector2>& points) const
    {
        for (size_t i = 0; i < points.size(); ++i)
        {
            if (!Fits(points[i]))
                return false;
            for (size_t j = 0; j < i; ++j)
                if (!Apart(points[i], points[j]))
                    return false;
        }
        return true;
    }

    // Places as many of `wanted` buttons as fit on the ring (all or none when `all`); returns
    // how many.
    size_t FillRing(const Ring& ring, size_t wanted, bool all)
    {
        std::vector<bool> valid(kSamples);
        int count = 0;
        for (int i = 0; i < kSamples; ++i)
        {
            valid[i] = Fits(ring.At(kTwoPiF * float(i) / kSamples));
            count += valid[i] ? 1 : 0;
        }
        if (count == 0)
            return 0;
        std::vector<Vector2> points;
        for (size_t m = wanted; m > (all ? wanted - 1 : 0); --m)
        {
            points.clear();
            if (count == kSamples)
            {
                for (size_t k = 0; k < m; ++k)
                    points.push_back(ring.At(kTwoPiF * float(k) / float(m)));
            }
            else
            {
                // The longest run of fitting samples, walking round from a sample that fails.
                int start = 0;
                while (valid[start])
                    ++start;
                int bestFirst = 0, bestLength = 0, runFirst = 0, runLength = 0;
                for (int step = 1; step <= kSamples; ++step)
                {
                    const int i = (start + step) % kSamples;
                    if (valid[i])
                    {
                        if (runLength++ == 0)
                            runFirst = i;
                        if (runLength > bestLength)
                        {
                            bestLength = runLength;
                            bestFirst = runFirst;
                        }
                    }
                    else
                        runLength = 0;
                }
                for (size_t k = 0; k < m; ++k)
                {
                    const float along = m == 1 ? float(bestLength - 1) * 0.5f
                                               : float(bestLength - 1) * float(k) / float(m - 1);
                    const float sample = float(bestFirst) + along;
                    points.push_back(ring.At(kTwoPiF * sample / kSamples));
                }
            }
            if (AllFit(points))
            {
                placed.insert(placed.end(), points.begin(), points.end());
                return m;
            }
        }
        return 0;
    }

    Vector2 Clamped(const Vector2& p) const
    {
        return Vector2(
            std::clamp(p.x, m_areaMin.x + m_half, std::max(m_areaMin.x, m_areaMax.x - m_half)),
            std::clamp(p.y, m_areaMin.y + m_half, std::max(m_areaMin.y, m_areaMax.y - m_half)));
    }

    std::vector<Vector2> placed;

private:
    Vector2 m_selMin, m_selMax, m_areaMin, m_areaMax;
    float m_half;
    float m_gap;
};
} // namespace

std::vector<Vector2> RadialLayout::Place(const Vector2& selectionMin, const Vector2& selectionMax,
                                         size_t count, const Vector2& areaMin,
                                         const Vector2& areaMax, float size, float gap)
{
    Placer placer(selectionMin, selectionMax, areaMin, areaMax, size, gap);
    Ring ring;
    ring.centre =
        Vector2((selectionMin.x + selectionMax.x) * 0.5f, (selectionMin.y + selectionMax.y) * 0.5f);
    // An ellipse with radii sqrt(2) times the box's half sides (plus a button and the gap)
    // clears the box at every angle: at any angle one coordinate is at least 1/sqrt(2) of its
    // radius.
    const float reach = size * 0.5f + gap;
    const float halfW = (selectionMax.x - selectionMin.x) * 0.5f + reach;
    const float halfH = (selectionMax.y - selectionMin.y) * 0.5f + reach;
    float rx = std::max(kMinRadius, 1.41421356f * halfW);
    float ry = std::max(kMinRadius, 1.41421356f * halfH);
    // A box too large for the smallest circle is ringed by its own outline, a pixel clear.
    if (rx > kMinRadius || ry > kMinRadius)
    {
        ring.box = true;
        rx = halfW + 1.0f;
        ry = halfH + 1.0f;
    }
    // One ring if it can be had within two button steps of the first, else ring after ring.
    for (float widen = 0.0f; widen <= 2.0f * (size + gap); widen += kWidenStep)
    {
        ring.rx = rx + widen;
        ring.ry = ry + widen;
        if (placer.FillRing(ring, count, true) == count)
            return placer.placed;
    }
    for (int r = 0; r < kMaxRings && placer.placed.size() < count; ++r)
    {
        ring.rx = rx + float(r) * (size + gap);
        ring.ry = ry + float(r) * (size + gap);
        placer.FillRing(ring, count - placer.placed.size(), false);
    }
    // What fits nowhere: on the first ring at its equal step, moved into the area.
    std::vector<Vector2> result = placer.placed;
    ring.rx = rx;
    ring.ry = ry;
    for (size_t k = result.size(); k < count; ++k)
        result.push_back(placer.Clamped(ring.At(kTwoPiF * float(k) / float(count))));
    return result;
}
