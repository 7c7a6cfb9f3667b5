// Pixel-mask shapes: sizing, rotated copies and carving.
#include "physics/PixelCollision.h"

#include "physics/MaskQueries.h"
#include "physics/PhysicsConstants.h"
#include "physics/RowSampling.h"

#include <algorithm>
#include <cmath>

using maskdetail::Floor;

void PixelCollision::RestoreState()
{
    Collision::RestoreState();
    m_offset = m_savedOffset;
    ShapeWatcher::Notify(*this);
}

void PixelCollision::SaveState()
{
    Collision::SaveState();
    m_savedOffset = m_offset;
}

void PixelCollision::SetSize(int width, int height)
{
    if (!m_mask)
        m_mask.emplace(width, height);
    else
        m_mask->Resize(width, height);
    m_mask->origin = m_offset;
    ShapeWatcher::Notify(*this);
}

void PixelCollision::SetOffset(const Vector2F& offset)
{
    m_offset = offset;
    if (m_mask)
        m_mask->origin = offset;
    ShapeWatcher::Notify(*this);
}

namespace
{
// The source samples of up to 64 destination cells of one row: cell k samples the 16.16 point
// (x + k * c, y - k * s). A mirrored copy samples column w - 1 - (x >> 16), which is the column
// of the point w * 65536 - 1 - x: it walks the same line with x and c turned around.
struct SampleLine
{
    int64_t x, y, c, s;
    uint64_t w16, h16;

    bool Inside(int64_t k) const
    {
        return static_cast<uint64_t>(x + k * c) < w16 && static_cast<uint64_t>(y - k * s) < h16;
    }

    // The cells [lo, hi) of [0, n) whose samples lie inside the source: a line meets a rectangle
    // in one segment, so they form one run. lo and hi come in as a guess (the run of the row
    // before, which the run of this row overlaps or lies next to) and leave as the run; an empty
    // run leaves lo == hi.
    void FindRun(int n, int& lo, int& hi) const
    {
        const int guess = std::clamp(lo, 0, n - 1);
        int found = -1;
        if (Inside(guess))
            found = guess;
        for (int k = guess + 1; found < 0 && k < n; ++k)
            if (Inside(k))
                found = k;
        for (int k = guess - 1; found < 0 && k >= 0; --k)
            if (Inside(k))
                found = k;
        if (found < 0)
        {
            lo = hi = 0;
            return;
        }
        lo = found;
        while (lo > 0 && Inside(lo - 1))
            --lo;
        int end = std::clamp(hi, found + 1, n);
        if (Inside(end - 1))
            while (end < n && Inside(end))
                ++end;
        else
            while (!Inside(end - 1))
                --end;
        hi = end;
    }

    // The bits of the cells [lo, hi), all inside the source.
    uint64_t Gather(const BitMask& src, const uint64_t* narrowRows, int lo, int hi) const
    {
        if (narrowRows)
            return rowsampling::GatherPortable(narrowRows, c, s, {x, y, lo, hi});
        int64_t px = x + lo * c, py = y - lo * s;
        uint64_t bits = 0;
        for (int k = lo; k < hi; ++k, px += c, py -= s)
            bits |= (src.Window(static_cast<int>(py >> 16), px >> 16) & 1) << k;
        return bits;
    }
};
// floor(a / m) for m > 0, rounding toward minus infinity.
int64_t FloorQuotient(int64_t a, int64_t m)
{
    const int64_t q = a / m;
    return q * m > a ? q - 1 : q;
}

// floor(A / m) for A = a + j * step, j = 0, 1, 2, ...: the quotient and remainder move by the
// quotient and remainder of the step, with at most one carry.
class FloorSequence
{
public:
    FloorSequence(int64_t a, int64_t step, int64_t m)
        : m_q(FloorQuotient(a, m)), m_r(a - m_q * m), m_m(m), m_dq(FloorQuotient(step, m)),
          m_dr(step - m_dq * m)
    {
    }
    int64_t Get() const { return m_q; }
    void Next()
    {
        // Without a branch: the carries come in no pattern a predictor could follow.
        m_r += m_dr;
        const int64_t carry = m_r >= m_m;
        m_q += m_dq + carry;
        m_r -= carry * m_m;
    }

private:
    int64_t m_q, m_r, m_m, m_dq, m_dr;
};

// The cells k of each destination row whose sample v + k * step on one axis lies in
// [0, limit), for v moving by rowStep from row to row: [First, End), unbounded. With step > 0
// that is [ceil(-v / step), ceil((limit - v) / step)); with step < 0, m = -step, it is
// [floor((v - limit) / m) + 1, floor(v / m) + 1). Both ends follow floor sequences, so no row
// divides.
class AxisRun
{
public:
    AxisRun(int64_t v, int64_t rowStep, int64_t step, int64_t limit)
        : m_v(v), m_rowStep(rowStep), m_step(step), m_limit(limit),
          m_low(step > 0 ? v : v - limit, rowStep, step != 0 ? (step > 0 ? step : -step) : 1),
          m_high(step > 0 ? v - limit : v, rowStep, step != 0 ? (step > 0 ? step : -step) : 1)
    {
    }
    int64_t First() const
    {
        if (m_step == 0)
            return m_v >= 0 && m_v < m_limit ? -kFar : kFar;
        return m_step > 0 ? -m_low.Get() : m_low.Get() + 1;
    }
    int64_t End() const
    {
        if (m_step == 0)
            return m_v >= 0 && m_v < m_limit ? kFar : -kFar;
        return m_step > 0 ? -m_high.Get() : m_high.Get() + 1;
    }
    void NextRow()
    {
        m_v += m_rowStep;
        m_low.Next();
        m_high.Next();
    }

private:
    static constexpr int64_t kFar = int64_t(1) << 40;
    int64_t m_v, m_rowStep, m_step, m_limit;
    FloorSequence m_low, m_high;
};
} // namespace

void PixelCollision::RotateInto(Fixed cos, Fixed sin, bool flip, PixelCollision& dest) const
{
    if (!m_mask || &dest == this)
        return;
    const BitMask& src = *m_mask;
    const int64_t c = fixed16::FromFixed(cos), s = fixed16::FromFixed(sin);
    const int64_t w16 = static_cast<int64_t>(src.GetWidth()) << 16,
                  h16 = static_cast<int64_t>(src.GetHeight()) << 16;
    int64_t minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
    for (int corner = 0; corner < 4; ++corner)
    {
        const int64_t x = (corner & 1) ? w16 / 2 : -(w16 / 2);
        const int64_t y = (corner & 2) ? h16 / 2 : -(h16 / 2);
        const int64_t rx = (x * c - y * s) >> 16;
        const int64_t ry = (x * s + y * c) >> 16;
        minX = std::min(minX, rx), maxX = std::max(maxX, rx);
        minY = std::min(minY, ry), maxY = std::max(maxY, ry);
    }
    // Rotation factors beyond unit length come only from broken input; cap the size.
    const int64_t cap = 4 * static_cast<int64_t>(std::max(src.GetLargerSide(), 1)) + 4;
    const int dw = static_cast<int>(std::min((maxX - minX) >> 16, cap));
    const int dh = static_cast<int>(std::min((maxY - minY) >> 16, cap));
    dest.SetSize(dw, dh);
    // Keep the rotated rectangle centred on the source centre (origin + half size).
    const int64_t centreX = fixed16::FromFixed(src.origin.x) + w16 / 2;
    const int64_t centreY = fixed16::FromFixed(src.origin.y) + h16 / 2;
    const int64_t dw16 = static_cast<int64_t>(dw) << 16, dh16 = static_cast<int64_t>(dh) << 16;
    dest.SetOffset(Vector2F(fixed16::ToFixed(static_cast<int32_t>(centreX - dw16 / 2)),
                            fixed16::ToFixed(static_cast<int32_t>(centreY - dh16 / 2))));
    BitMask& out = *dest.m_mask;
    // Inverse rotation of the first cell's centre, then one addition per column and per row.
    const int64_t startX = -(dw16 / 2) + 0x8000, startY = -(dh16 / 2) + 0x8000;
    int64_t rowSx = ((startX * c + startY * s) >> 16) + w16 / 2;
    int64_t rowSy = ((startY * c - startX * s) >> 16) + h16 / 2;
    const uint64_t* narrowRows = src.IsNarrow() ? src.NarrowRows() : nullptr;
    SampleLine line{0, 0, flip ? -c : c, s, static_cast<uint64_t>(w16), static_cast<uint64_t>(h16)};
    // A narrow source small enough for the vector path: whole rows at a time.
    constexpr int kGridRows = 4 * 64 + 4;
    uint64_t gridRows[kGridRows];
    if (narrowRows && dw <= 64 && dh <= kGridRows &&
        rowsampling::SampleGrid(
            narrowRows, src.GetHeight(),
            {flip ? w16 - 1 - rowSx : rowSx, rowSy, flip ? -s : s, c, line.c, s, dw, dh}, gridRows))
    {
        out.AssignNarrowRows(gridRows);
        return;
    }
    if (dw <= 64)
    {
        // One segment per row: its run is where both axes' runs meet. Narrow sources sample
        // their rows in batches of runs.
        AxisRun xRun(flip ? w16 - 1 - rowSx : rowSx, flip ? -s : s, line.c, w16);
        AxisRun yRun(rowSy, c, -s, h16);
        constexpr int kBatch = 64;
        rowsampling::Run runs[kBatch];
        int runRows[kBatch];
        uint64_t bits[kBatch];
        int pending = 0;
        const auto flush = [&]
        {
            rowsampling::Gather(narrowRows, src.GetHeight(), line.c, s, runs, pending, bits);
            for (int i = 0; i < pending; ++i)
                out.OrRow(runRows[i], 0, dw, bits[i]);
            pending = 0;
        };
        for (int row = 0; row < dh; ++row, xRun.NextRow(), yRun.NextRow(), rowSx += s, rowSy += c)
        {
            const int64_t lo = std::max(std::max(int64_t(0), xRun.First()), yRun.First());
            const int64_t hi = std::min(std::min(int64_t(dw), xRun.End()), yRun.End());
            if (lo >= hi)
                continue;
            line.x = flip ? w16 - 1 - rowSx : rowSx;
            line.y = rowSy;
            const int first = static_cast<int>(lo), end = static_cast<int>(hi);
            if (!narrowRows)
            {
                out.OrRow(row, 0, dw, line.Gather(src, nullptr, first, end));
                continue;
            }
            runs[pending] = {line.x, line.y, first, end};
            runRows[pending++] = row;
            if (pending == kBatch)
                flush();
        }
        if (pending > 0)
            flush();
        return;
    }
    // The run of each 64-cell segment of the row before, the guess for this row's.
    int runs[2][8] = {};
    const int segments = (dw + 63) / 64;
    for (int row = 0; row < dh; ++row)
    {
        int64_t sx = rowSx, sy = rowSy;
        for (int segment = 0; segment < segments; ++segment)
        {
            // Up to 64 destination bits at once (the destination was cleared by SetSize).
            const int col0 = segment * 64, n = std::min(64, dw - col0);
            line.x = flip ? w16 - 1 - sx : sx;
            line.y = sy;
            int& lo = runs[0][segment % 8];
            int& hi = runs[1][segment % 8];
            line.FindRun(n, lo, hi);
            if (lo < hi)
                out.OrRow(row, col0, n, line.Gather(src, narrowRows, lo, hi));
            sx += n * c;
            sy -= n * s;
        }
        rowSx += s;
        rowSy += c;
    }
}

namespace
{
// The circle walk of the carving operations, in the mask's own grid (corner = mask origin).
template <typename Visitor>
bool CarveWalk(const BitMask& mask, const Vector2F& centre, Fixed radius, Visitor&& visit)
{
    const int64_t cx = Floor(centre.x - mask.origin.x), cy = Floor(centre.y - mask.origin.y);
    const int64_t r = std::min<int64_t>(Floor(radius), physics::MaxWalkRadius);
    return maskdetail::CircleWalk(cx, cy, r, visit);
}

// The inner columns start + 1 .. start + length - 2 of a span clipped to the mask; false when
// the row is outside or nothing is left.
bool InnerSpan(const BitMask& mask, int64_t start, int64_t row, int64_t length, int64_t& begin,
               int64_t& end)
{
    if (row < 0 || row >= mask.GetHeight())
        return false;
    begin = std::max<int64_t>(start + 1, 0);
    end = std::min<int64_t>(start + length - 1, mask.GetWidth());
    return begin < end;
}
} // namespace

bool PixelCollision::ClearCircle(const Vector2F& centre, Fixed radius)
{
    if (!m_mask)
        return false;
    BitMask& mask = *m_mask;
    bool any = false;
    CarveWalk(mask, centre, radius,
              [&](int64_t start, int64_t row, int64_t length)
              {
                  int64_t begin, end;
                  if (InnerSpan(mask, start, row, length, begin, end))
                  {
                      any = true;
                      for (int64_t i = begin; i < end; ++i)
                          mask.Put(static_cast<int>(i), static_cast<int>(row), false);
                  }
                  return false;
              });
    return any;
}

bool PixelCollision::CircleCoversFraction(const Vector2F& centre, Fixed radius,
                                          float fraction) const
{
    if (!m_mask || radius.IsNegative())
        return false;
    const BitMask& mask = *m_mask;
    const float wanted = fraction * static_cast<float>(MaskPopCount(mask));
    const int64_t threshold = std::max<int64_t>(1, fixed16::FromFloat(wanted));
    int64_t count = 0;
    return CarveWalk(mask, centre, radius,
                     [&](int64_t start, int64_t row, int64_t length)
                     {
                         int64_t begin, end;
                         if (!InnerSpan(mask, start, row, length, begin, end))
                             return false;
                         for (int64_t i = begin; i < end; i += 64)
                         {
                             const int n = static_cast<int>(std::min<int64_t>(64, end - i));
                             count += PopCount64(
                                 mask.ReadRow(static_cast<int>(row), static_cast<int>(i), n));
                         }
                         return count >= threshold;
                     });
}

bool PixelCollision::CarveCircleRim(std::vector<CarvedBox>& boxes, const Vector2F& centre,
                                    Fixed radius)
{
    if (!m_mask)
        return false;
    const int64_t cx = Floor(centre.x - m_mask->origin.x), cy = Floor(centre.y - m_mask->origin.y);
    const int64_t r = std::min<int64_t>(Floor(radius), physics::MaxWalkRadius);
    bool carved = false;
    maskdetail::MidpointCircle(
        r,
        [&](int64_t x, int64_t y)
        {
            const int64_t points[8][2] = {{cx - x, cy + y}, {cx + x, cy + y}, {cx - x, cy - y},
                                          {cx + x, cy - y}, {cx - y, cy + x}, {cx + y, cy + x},
                                          {cx - y, cy - x}, {cx + y, cy - x}};
            for (const auto& p : points)
            {
                // Points far outside the mask cannot form a box of any size.
                const int64_t px = std::clamp<int64_t>(p[0], INT32_MIN / 4, INT32_MAX / 4);
                const int64_t py = std::clamp<int64_t>(p[1], INT32_MIN / 4, INT32_MAX / 4);
                if (CarveIsland(boxes, static_cast<int>(px), static_cast<int>(py), 1, 5))
                    carved = true;
            }
            return false;
        });
    return carved;
}

bool PixelCollision::CarveIsland(std::vector<CarvedBox>& boxes, int x, int y, int halfSize,
                                 int attempts)
{
    if (!m_mask)
        return false;
    BitMask& mask = *m_mask;
    int64_t c = halfSize;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        const int64_t x0 = std::max<int64_t>(x - c, 0),
                      x1 = std::min<int64_t>(x + c, mask.GetWidth() - 1);
        const int64_t y0 = std::max<int64_t>(y - c, 0),
                      y1 = std::min<int64_t>(y + c, mask.GetHeight() - 1);
        if (x1 - x0 < 2 || y1 - y0 < 2)
            return false;
        bool border = false;
        for (int64_t i = x0; i <= x1 && !border; ++i)
            border = mask.Get(static_cast<int>(i), static_cast<int>(y0)) ||
                     mask.Get(static_cast<int>(i), static_cast<int>(y1));
        for (int64_t j = y0; j <= y1 && !border; ++j)
            border = mask.Get(static_cast<int>(x0), static_cast<int>(j)) ||
                     mask.Get(static_cast<int>(x1), static_cast<int>(j));
        if (border)
        {
            // Beyond the mask's size a doubled box cannot change any more.
            c = std::min<int64_t>(c * 2, int64_t(1) << 30);
            continue;
        }
        bool cleared = false;
        for (int64_t j = y0 + 1; j < y1; ++j)
            for (int64_t i = x0 + 1; i < x1; ++i)
                if (mask.Get(static_cast<int>(i), static_cast<int>(j)))
                {
                    mask.Put(static_cast<int>(i), static_cast<int>(j), false);
                    cleared = true;
                }
        if (!cleared)
            return false;
        boxes.push_back({Vector2F(Fixed(static_cast<int>(x0)) + position.x,
                                  Fixed(static_cast<int>(y0)) + position.y),
                         Vector2F(Fixed(static_cast<int>(x1)) + position.x,
                                  Fixed(static_cast<int>(y1)) + position.y)});
        return true;
    }
    return false;
}
