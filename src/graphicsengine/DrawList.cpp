// Recorded draws: comparison, bounds and the regions where two frames differ.
#include "graphicsengine/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gfx
{
PixelRect PixelRect::United(const PixelRect& o) const
{
    if (o.IsEmpty())
        return *this;
    if (IsEmpty())
        return o;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelRect PixelRect::Clipped(const PixelRect& o) const
{
    PixelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    return r.IsEmpty() ? PixelRect() : r;
}

bool DrawCommand::SameStateAs(const DrawCommand& o) const
{
    return kind == o.kind && blend == o.blend && colourMask == o.colourMask &&
           blendSource == o.blendSource && blendDestination == o.blendDestination &&
           std::memcmp(viewport, o.viewport, sizeof(viewport)) == 0 && program == o.program &&
           image == o.image && imageStamp == o.imageStamp &&
           std::memcmp(values, o.values, sizeof(values)) == 0 &&
           std::memcmp(projection, o.projection, sizeof(projection)) == 0 &&
           std::memcmp(model, o.model, sizeof(model)) == 0 && stride == o.stride;
}

void DrawList::Clear()
{
    m_commands.clear();
    m_bytes.clear();
    m_images.clear();
}

void DrawList::Add(DrawCommand command, const void* vertices, const ImagePtr& image)
{
    const size_t bytes = size_t(std::max(command.count, 0)) * size_t(std::max(command.stride, 0));
    command.first = m_bytes.size();
    if (bytes > 0 && vertices)
    {
        const auto* p = static_cast<const uint8_t*>(vertices);
        m_bytes.insert(m_bytes.end(), p, p + bytes);
    }
    else
    {
        command.count = 0;
    }
    if (image && (m_images.empty() || m_images.back() != image))
        m_images.push_back(image);
    m_commands.push_back(command);
}

bool DrawList::SameCommand(size_t i, const DrawList& other, size_t j) const
{
    const DrawCommand& a = m_commands[i];
    const DrawCommand& b = other.m_commands[j];
    // A command without vertices has no bytes to compare (and its vertex pointer may be null).
    return a.count == b.count && a.SameStateAs(b) &&
           (a.count == 0 ||
            std::memcmp(Vertices(a), other.Vertices(b), size_t(a.count) * size_t(a.stride)) == 0);
}

bool DrawList::SameAs(const DrawList& other) const
{
    if (m_commands.size() != other.m_commands.size() || m_bytes.size() != other.m_bytes.size())
        return false;
    for (size_t i = 0; i < m_commands.size(); ++i)
        if (!SameCommand(i, other, i))
            return false;
    return true;
}

void DrawList::Swap(DrawList& other)
{
    m_commands.swap(other.m_commands);
    m_bytes.swap(other.m_bytes);
    m_images.swap(other.m_images);
}

PixelRect DrawList::Viewport(size_t i, const PixelRect& framebuffer) const
{
    const DrawCommand& c = m_commands[i];
    if (c.kind == DrawCommand::kClear)
        return framebuffer;
    return PixelRect{c.viewport[0], c.viewport[1], c.viewport[0] + c.viewport[2],
                     c.viewport[1] + c.viewport[3]}
        .Clipped(framebuffer);
}

bool DrawList::WindowPositions(size_t i, std::vector<float>& out) const
{
    const DrawCommand& c = m_commands[i];
    out.clear();
    // P * VM, column-major as GL takes them.
    float m[16];
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += c.projection[k * 4 + row] * c.model[col * 4 + k];
            m[col * 4 + row] = sum;
        }
    const uint8_t* v = Vertices(c);
    out.reserve(size_t(std::max(c.count, 0)) * 2);
    for (int n = 0; n < c.count; ++n, v += c.stride)
    {
        float xy[2];
        std::memcpy(xy, v, sizeof(xy));
        const float w = m[3] * xy[0] + m[7] * xy[1] + m[15];
        const float x = m[0] * xy[0] + m[4] * xy[1] + m[12];
        const float y = m[1] * xy[0] + m[5] * xy[1] + m[13];
        // Behind the eye or not a number: the whole viewport may be touched.
        if (!(w > 0.0f) || !std::isfinite(x / w) || !std::isfinite(y / w))
            return false;
        out.push_back(float(c.viewport[0]) + (x / w + 1.0f) * 0.5f * float(c.viewport[2]));
        out.push_back(float(c.viewport[1]) + (y / w + 1.0f) * 0.5f * float(c.viewport[3]));
    }
    return true;
}

namespace
{
// A pass over the commands costs about as much as drawing this many pixels more: nearby
// rectangles are merged while that is cheaper.
constexpr int64_t kPassPixels = 64 * 64;

// The pixels of a box of window positions, a pixel more each way.
PixelRect PixelBox(float minX, float minY, float maxX, float maxY)
{
    auto clampInt = [](float f) { return int(std::clamp(f, -1.0e9f, 1.0e9f)); };
    return PixelRect{clampInt(std::floor(minX) - 1.0f), clampInt(std::floor(minY) - 1.0f),
                     clampInt(std::ceil(maxX) + 1.0f), clampInt(std::ceil(maxY) + 1.0f)};
}
} // namespace

PixelRect DrawList::Bounds(size_t i, const PixelRect& framebuffer) const
{
    const DrawCommand& c = m_commands[i];
    const PixelRect view = Viewport(i, framebuffer);
    if (c.kind == DrawCommand::kClear)
        return view;
    if (c.count <= 0 || view.IsEmpty())
        return {};
    std::vector<float> p;
    if (!WindowPositions(i, p))
        return view;
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (size_t k = 0; k + 1 < p.size(); k += 2)
    {
        minX = std::min(minX, p[k]);
        maxX = std::max(maxX, p[k]);
        minY = std::min(minY, p[k + 1]);
        maxY = std::max(maxY, p[k + 1]);
    }
    return PixelBox(minX, minY, maxX, maxY).Clipped(view);
}

namespace
{
// The rectangle grown by a pixel lies wholly outside one edge of the triangle (corners in
// window pixels, sign that of its area): no pixel of the rectangle is drawn by it.
bool OutsideAnEdge(const float* const corners[3], float sign, const PixelRect& r)
{
    const float x0 = float(r.x0) - 1.0f, x1 = float(r.x1) + 1.0f;
    const float y0 = float(r.y0) - 1.0f, y1 = float(r.y1) + 1.0f;
    for (int e = 0; e < 3; ++e)
    {
        const float* p = corners[e];
        const float* q = corners[(e + 1) % 3];
        auto edge = [&](float x, float y)
        { return sign * ((q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])); };
        if (edge(x0, y0) < 0.0f && edge(x1, y0) < 0.0f && edge(x0, y1) < 0.0f &&
            edge(x1, y1) < 0.0f)
            return true;
    }
    return false;
}
} // namespace

bool DrawList::Touches(size_t i, const PixelRect& rect, const PixelRect& bounds,
                       std::vector<float>& scratch) const
{
    if (!bounds.Intersects(rect))
        return false;
    const DrawCommand& c = m_commands[i];
    // Long lists (a layer's cells) are taken at their box: testing them would cost more than
    // the draw it might save.
    constexpr int kMostTestedVertices = 96;
    if (c.kind == DrawCommand::kClear || c.count > kMostTestedVertices ||
        !WindowPositions(i, scratch))
        return true;
    for (size_t k = 0; k + 5 < scratch.size(); k += 6)
    {
        const float* corners[3] = {&scratch[k], &scratch[k + 2], &scratch[k + 4]};
        const float area = (corners[1][0] - corners[0][0]) * (corners[2][1] - corners[0][1]) -
                           (corners[1][1] - corners[0][1]) * (corners[2][0] - corners[0][0]);
        if (std::fabs(area) > 1e-6f && !OutsideAnEdge(corners, area > 0.0f ? 1.0f : -1.0f, rect))
            return true;
    }
    return false;
}

void DamageGrid::Reset(const PixelRect& framebuffer)
{
    m_framebuffer = framebuffer;
    m_columns = (framebuffer.x1 - framebuffer.x0 + kTile - 1) / kTile;
    m_rows = (framebuffer.y1 - framebuffer.y0 + kTile - 1) / kTile;
    m_tiles.assign(size_t(std::max(m_columns, 0)) * size_t(std::max(m_rows, 0)), 0);
    m_any = false;
}

void DamageGrid::MarkRect(const PixelRect& rect)
{
    const PixelRect r = rect.Clipped(m_framebuffer);
    if (r.IsEmpty())
        return;
    const int c0 = (r.x0 - m_framebuffer.x0) / kTile, c1 = (r.x1 - 1 - m_framebuffer.x0) / kTile;
    const int r0 = (r.y0 - m_framebuffer.y0) / kTile, r1 = (r.y1 - 1 - m_framebuffer.y0) / kTile;
    for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col)
            m_tiles[size_t(row) * size_t(m_columns) + size_t(col)] = 1;
    m_any = true;
}

void DamageGrid::MarkTriangle(const float* a, const float* b, const float* c, const PixelRect& clip)
{
    const float area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    if (!(std::fabs(area) > 1e-6f))
        return; // draws no pixel
    const PixelRect box = PixelBox(std::min({a[0], b[0], c[0]}), std::min({a[1], b[1], c[1]}),
                                   std::max({a[0], b[0], c[0]}), std::max({a[1], b[1], c[1]}))
                              .Clipped(clip)
                              .Clipped(m_framebuffer);
    if (box.IsEmpty())
        return;
    const float* corners[3] = {a, b, c};
    const float sign = area > 0.0f ? 1.0f : -1.0f;
    const int c0 = (box.x0 - m_framebuffer.x0) / kTile,
              c1 = (box.x1 - 1 - m_framebuffer.x0) / kTile;
    const int r0 = (box.y0 - m_framebuffer.y0) / kTile,
              r1 = (box.y1 - 1 - m_framebuffer.y0) / kTile;
    for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col)
        {
            uint8_t& tile = m_tiles[size_t(row) * size_t(m_columns) + size_t(col)];
            if (tile)
                continue;
            const PixelRect rect{m_framebuffer.x0 + col * kTile, m_framebuffer.y0 + row * kTile,
                                 m_framebuffer.x0 + (col + 1) * kTile,
                                 m_framebuffer.y0 + (row + 1) * kTile};
            if (!OutsideAnEdge(corners, sign, rect))
            {
                tile = 1;
                m_any = true;
            }
        }
}

void DamageGrid::MarkCommand(const DrawList& list, size_t i)
{
    const DrawCommand& c = list[i];
    const PixelRect view = list.Viewport(i, m_framebuffer);
    if (c.kind == DrawCommand::kClear)
    {
        MarkRect(view);
        return;
    }
    if (c.count <= 0 || view.IsEmpty())
        return;
    if (!list.WindowPositions(i, m_positions))
    {
        MarkRect(view);
        return;
    }
    for (size_t k = 0; k + 5 < m_positions.size(); k += 6)
        MarkTriangle(&m_positions[k], &m_positions[k + 2], &m_positions[k + 4], view);
}

std::vector<PixelRect> DamageGrid::Rectangles(size_t maxRects) const
{
    // Runs of marked tiles in each row, each grown downward into the rectangle of the row
    // below when they span the same columns.
    std::vector<PixelRect> rects;
    std::vector<PixelRect> open, next;
    for (int row = 0; row < m_rows; ++row)
    {
        next.clear();
        for (int col = 0; col < m_columns;)
        {
            if (!m_tiles[size_t(row) * size_t(m_columns) + size_t(col)])
            {
                ++col;
                continue;
            }
            int end = col;
            while (end < m_columns && m_tiles[size_t(row) * size_t(m_columns) + size_t(end)])
                ++end;
            PixelRect run{m_framebuffer.x0 + col * kTile, m_framebuffer.y0 + row * kTile,
                          m_framebuffer.x0 + end * kTile, m_framebuffer.y0 + (row + 1) * kTile};
            // The rectangle of the row above that takes the run with the fewest pixels added,
            // when that is fewer than a pass costs (a turned strip goes in a few pieces).
            auto best = open.end();
            int64_t bestWaste = kPassPixels;
            for (auto it = open.begin(); it != open.end(); ++it)
            {
                const int64_t waste = it->United(run).Area() - it->Area() - run.Area();
                if (waste < bestWaste)
                {
                    bestWaste = waste;
                    best = it;
                }
            }
            if (best != open.end())
            {
                run = best->United(run);
                open.erase(best);
            }
            next.push_back(run);
            col = end;
        }
        rects.insert(rects.end(), open.begin(), open.end());
        open.swap(next);
    }
    rects.insert(rects.end(), open.begin(), open.end());
    for (PixelRect& r : rects)
        r = r.Clipped(m_framebuffer);
    MergeRectangles(rects, maxRects);
    return rects;
}

void MergeRectangles(std::vector<PixelRect>& rects, size_t maxRects)
{
    maxRects = std::max<size_t>(maxRects, 1);
    rects.erase(
        std::remove_if(rects.begin(), rects.end(), [](const PixelRect& r) { return r.IsEmpty(); }),
        rects.end());
    // Rectangle i takes in every rectangle it overlaps, again as it grows.
    auto absorb = [&rects](size_t i)
    {
        for (size_t k = 0; k < rects.size();)
        {
            if (k == i || !rects[k].Intersects(rects[i]))
            {
                ++k;
                continue;
            }
            rects[i] = rects[i].United(rects[k]);
            rects.erase(rects.begin() + std::ptrdiff_t(k));
            if (k < i)
                --i;
            k = 0;
        }
    };
    for (size_t i = 0; i < rects.size(); ++i)
        absorb(i);
    while (rects.size() > 1)
    {
        // Past about a hundred rectangles the pairs are not worth weighing: one box holds all.
        if (rects.size() > 96)
        {
            PixelRect all;
            for (const PixelRect& r : rects)
                all = all.United(r);
            rects.assign(1, all);
            return;
        }
        size_t bestI = 0, bestJ = 1;
        int64_t bestCost = INT64_MAX;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j)
            {
                const int64_t cost =
                    rects[i].United(rects[j]).Area() - rects[i].Area() - rects[j].Area();
                if (cost < bestCost)
                {
                    bestCost = cost;
                    bestI = i;
                    bestJ = j;
                }
            }
        if (rects.size() <= maxRects && bestCost >= kPassPixels)
            return;
        rects[bestI] = rects[bestI].United(rects[bestJ]);
        rects.erase(rects.begin() + std::ptrdiff_t(bestJ));
        absorb(bestI);
    }
}

std::vector<PixelRect> FindDamage(const DrawList& before, const DrawList& after,
                                  const PixelRect& framebuffer, size_t maxRects,
                                  size_t* commonPrefix)
{
    DamageGrid grid;
    grid.Reset(framebuffer);
    const size_t n = before.Size(), m = after.Size();
    size_t prefix = 0;
    while (prefix < n && prefix < m && before.SameCommand(prefix, after, prefix))
        ++prefix;
    if (commonPrefix)
        *commonPrefix = prefix;
    size_t suffix = 0;
    while (suffix < n - prefix && suffix < m - prefix &&
           before.SameCommand(n - 1 - suffix, after, m - 1 - suffix))
        ++suffix;
    if (n - prefix - suffix == m - prefix - suffix)
    {
        // Paired: a pixel that neither of a changed pair touches sees the same commands.
        for (size_t k = prefix; k < n - suffix; ++k)
            if (!before.SameCommand(k, after, k))
            {
                grid.MarkCommand(before, k);
                grid.MarkCommand(after, k);
            }
    }
    else
    {
        for (size_t k = prefix; k < n - suffix; ++k)
            grid.MarkCommand(before, k);
        for (size_t k = prefix; k < m - suffix; ++k)
            grid.MarkCommand(after, k);
    }
    if (!grid.Any())
        return {};
    return grid.Rectangles(maxRects);
}
} // namespace gfx
