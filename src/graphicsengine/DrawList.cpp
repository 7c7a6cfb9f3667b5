// Recorded draws: comparison, bounds and the regions where two frames differ.
#include "graphicsengine/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gfx
{
// Records the draws of a frame and works out which pixels can differ between two frames. Commands
// and copies of their vertices go into one list per frame. FindDamage passes over the commands
// that two lists share at the start and the end, and marks what the others can touch on a grid of
// tiles. The marked tiles become rectangles, which are merged while that is cheaper than another
// pass. Window positions are worked out at first need and kept until the list is cleared. Bounds
// lean towards too large an area, since a missed pixel would show the old frame.
PixelRect PixelRect::United(const PixelRect& o) const
{
    // An empty side is passed over so that its corners cannot stretch the box; this also lets a
    // default rectangle start a running union.
    if (o.IsEmpty())
        return *this;
    if (IsEmpty())
        return o;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelRect PixelRect::Clipped(const PixelRect& o) const
{
    PixelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    // Rectangles that do not meet give crossed corners here, which are replaced by the default
    // rectangle.
    return r.IsEmpty() ? PixelRect() : r;
}

bool DrawCommand::SameStateAs(const DrawCommand& o) const
{
    // The arrays are compared as bytes, so 0.0 and -0.0 count as different, which at worst costs a
    // redraw. Count and vertices are left to SameCommand; first is not compared, as it just says
    // where the bytes lie in their own list.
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
    // The starts run parallel to the commands and point into m_positions, so both have to go when
    // the commands do.
    m_positionStart.clear();
    m_positions.clear();
}

void DrawList::Add(DrawCommand command, const void* vertices, const ImagePtr& image)
{
    // A negative count or stride is taken as zero, which leads to the branch below that records
    // the command without vertices.
    const size_t bytes = size_t(std::max(command.count, 0)) * size_t(std::max(command.stride, 0));
    // On a multiple of the stride, so a draw can name its first vertex in the list's bytes.
    if (command.stride > 0)
        m_bytes.resize((m_bytes.size() + size_t(command.stride) - 1) / size_t(command.stride) *
                       size_t(command.stride));
    // A byte offset, taken after the padding: with 50 bytes held and a stride of 32, the new
    // vertices start at 64.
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
    // Just the last image is compared, so a run of draws with one image stores it once, while A,
    // B, A makes three entries.
    if (image && (m_images.empty() || m_images.back() != image))
        m_images.push_back(image);
    m_commands.push_back(command);
    m_positionStart.push_back(kNotPlaced);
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
    // Equal lists have equal byte counts, padding included, so this rejects many pairs before any
    // vertices are compared.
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
    // The starts are offsets into m_positions and must change hands together with it.
    m_positionStart.swap(other.m_positionStart);
    m_positions.swap(other.m_positions);
}

PixelRect DrawList::Viewport(size_t i, const PixelRect& framebuffer) const
{
    const DrawCommand& c = m_commands[i];
    // A clear is taken to reach the whole framebuffer, whatever its viewport fields hold.
    if (c.kind == DrawCommand::kClear)
        return framebuffer;
    return PixelRect{c.viewport[0], c.viewport[1], c.viewport[0] + c.viewport[2],
                     c.viewport[1] + c.viewport[3]}
        .Clipped(framebuffer);
}

bool DrawList::PlaceVertices(size_t i) const
{
    const DrawCommand& c = m_commands[i];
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
    const size_t start = m_positions.size();
    const uint8_t* v = Vertices(c);
    m_positions.reserve(start + size_t(std::max(c.count, 0)) * 2);
    for (int n = 0; n < c.count; ++n, v += c.stride)
    {
        // The position is the first two floats of a vertex, so the stride must be at least 8. With
        // z 0 and w 1 the third column of m drops out of the sums.
        float xy[2];
        std::memcpy(xy, v, sizeof(xy));
        const float w = m[3] * xy[0] + m[7] * xy[1] + m[15];
        const float x = m[0] * xy[0] + m[4] * xy[1] + m[12];
        const float y = m[1] * xy[0] + m[5] * xy[1] + m[13];
        // Behind the eye or not a number: the whole viewport may be touched.
        if (!(w > 0.0f) || !std::isfinite(x / w) || !std::isfinite(y / w))
        {
            // Dropping the positions placed so far keeps whole commands in m_positions;
            // WindowPositions counts back from its end to find a start.
            m_positions.resize(start);
            return false;
        }
        // Takes -1..1 to window pixels: x / w of 0 in a viewport at 0 with width 640 gives 320.
        m_positions.push_back(float(c.viewport[0]) + (x / w + 1.0f) * 0.5f * float(c.viewport[2]));
        m_positions.push_back(float(c.viewport[1]) + (y / w + 1.0f) * 0.5f * float(c.viewport[3]));
    }
    return true;
}

const float* DrawList::WindowPositions(size_t i, size_t* count) const
{
    // Vertices are placed at the first call and the outcome is remembered, also when they cannot
    // be placed; then the answer is null and count is not written. An offset is kept because
    // m_positions may move as it grows. For the same reason a returned pointer holds only until
    // another command of this list is placed.
    int64_t& start = m_positionStart[i];
    if (start == kNotPlaced)
        start = PlaceVertices(i)
                    ? int64_t(m_positions.size()) - int64_t(std::max(m_commands[i].count, 0)) * 2
                    : kUnplaceable;
    if (start == kUnplaceable)
        return nullptr;
    if (count)
        *count = size_t(std::max(m_commands[i].count, 0)) * 2;
    return m_positions.data() + start;
}

namespace
{

// The pixels of a box of window positions, a pixel more each way.
PixelRect PixelBox(float minX, float minY, float maxX, float maxY)
{
    // Converting a float outside the range of int is undefined, so huge positions are clamped
    // first. A box from 10.4 to 20.2 becomes 9 to 22.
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
    size_t count = 0;
    const float* p = WindowPositions(i, &count);
    // Vertices that cannot be placed may land anywhere in the viewport, so all of it is the bound.
    if (!p)
        return view;
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (size_t k = 0; k + 1 < count; k += 2)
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
        // Multiplied by sign, the cross product is positive on the inner side for either winding.
        // It is linear, so four corners below zero put the whole rectangle below zero.
        auto edge = [&](float x, float y)
        { return sign * ((q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])); };
        if (edge(x0, y0) < 0.0f && edge(x1, y0) < 0.0f && edge(x0, y1) < 0.0f &&
            edge(x1, y1) < 0.0f)
            return true;
    }
    // A rectangle near a corner can miss the triangle without lying beyond a single edge. It ends
    // here too, so false means no more than that the triangle may draw there.
    return false;
}
} // namespace

bool DrawList::Touches(size_t i, const PixelRect& rect, const PixelRect& bounds) const
{
    // The box test comes first as it is cheap; bounds should be what Bounds gives for the same
    // command.
    if (!bounds.Intersects(rect))
        return false;
    const DrawCommand& c = m_commands[i];
    // Long lists (a layer's cells) are taken at their box: testing them would cost more than
    // the draw it might save.
    constexpr int kMostTestedVertices = 96;
    size_t count = 0;
    const float* p = c.kind == DrawCommand::kClear || c.count > kMostTestedVertices
                         ? nullptr
                         : WindowPositions(i, &count);
    // Null stands for a clear, a long list or vertices that cannot be placed. All three count as
    // touching once the boxes meet.
    if (!p)
        return true;
    // Six floats are the three corners of a triangle; an incomplete one at the end is left out.
    for (size_t k = 0; k + 5 < count; k += 6)
    {
        const float* corners[3] = {&p[k], &p[k + 2], &p[k + 4]};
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
    // Rounded up, so a strip narrower than kTile at the right or bottom edge still gets tiles.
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
    // The far edges are exclusive, hence the - 1: a rectangle ending exactly on a tile border does
    // not mark the tile beyond it. The clipping above keeps the indices inside the grid.
    const int c0 = (r.x0 - m_framebuffer.x0) / kTile, c1 = (r.x1 - 1 - m_framebuffer.x0) / kTile;
    const int r0 = (r.y0 - m_framebuffer.y0) / kTile, r1 = (r.y1 - 1 - m_framebuffer.y0) / kTile;
    for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col)
            m_tiles[size_t(row) * size_t(m_columns) + size_t(col)] = 1;
    m_any = true;
}

namespace
{
// The x extent of the triangle within the rows y0..y1 (window pixels); false where it has
// none there.
bool ExtentInRows(const float* const corners[3], float y0, float y1, float& minX, float& maxX)
{
    // The crossed start values make the final comparison false when no point is taken.
    minX = INFINITY;
    maxX = -INFINITY;
    auto take = [&](float x)
    {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
    };
    // Corners within the rows count, and so do crossings with the two row lines. For (0, 0), (10,
    // 0), (0, 10) and rows 4 to 6 no corner lies inside, but the edges cross at x 6, 4 and 0,
    // giving 0 to 6. The strict sign test leaves out level edges, so the division has no zero
    // below it.
    for (int e = 0; e < 3; ++e)
    {
        const float* p = corners[e];
        const float* q = corners[(e + 1) % 3];
        if (p[1] >= y0 && p[1] <= y1)
            take(p[0]);
        // Where the edge crosses each row line between its ends.
        for (float y : {y0, y1})
            if ((p[1] - y) * (q[1] - y) < 0.0f)
                take(p[0] + (q[0] - p[0]) * ((y - p[1]) / (q[1] - p[1])));
    }
    return minX <= maxX;
}
} // namespace

// Marks the tiles the triangle may draw in and answers true. With onlyTest it changes nothing and
// answers false at the first such tile that is not yet marked.
bool DamageGrid::MarkTriangle(const float* a, const float* b, const float* c, const PixelRect& clip,
                              bool onlyTest)
{
    const float area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    if (!(std::fabs(area) > 1e-6f))
        return true; // draws no pixel
    const PixelRect box = PixelBox(std::min({a[0], b[0], c[0]}), std::min({a[1], b[1], c[1]}),
                                   std::max({a[0], b[0], c[0]}), std::max({a[1], b[1], c[1]}))
                              .Clipped(clip)
                              .Clipped(m_framebuffer);
    if (box.IsEmpty())
        return true;
    const float* corners[3] = {a, b, c};
    const int c0 = (box.x0 - m_framebuffer.x0) / kTile,
              c1 = (box.x1 - 1 - m_framebuffer.x0) / kTile;
    const int r0 = (box.y0 - m_framebuffer.y0) / kTile,
              r1 = (box.y1 - 1 - m_framebuffer.y0) / kTile;
    for (int row = r0; row <= r1; ++row)
    {
        // The tiles of the row that the triangle meets, each grown by a pixel: a pixel it
        // draws has its centre within it, so the tile holding that pixel is among them.
        const float y0 = float(m_framebuffer.y0 + row * kTile) - 1.0f;
        const float y1 = float(m_framebuffer.y0 + (row + 1) * kTile) + 1.0f;
        float minX = 0.0f, maxX = 0.0f;
        if (!ExtentInRows(corners, y0, y1, minX, maxX))
            continue;
        // The extent is widened by a pixel and then held to the columns of the clipped box.
        const int from =
            std::max(c0, int(std::floor((std::max(minX, -1.0e9f) - 1.0f - float(m_framebuffer.x0)) /
                                        float(kTile))));
        const int to =
            std::min(c1, int(std::floor((std::min(maxX, 1.0e9f) + 1.0f - float(m_framebuffer.x0)) /
                                        float(kTile))));
        for (int col = from; col <= to; ++col)
        {
            uint8_t& tile = m_tiles[size_t(row) * size_t(m_columns) + size_t(col)];
            if (tile)
                continue;
            if (onlyTest)
                return false;
            tile = 1;
            m_any = true;
        }
    }
    return true;
}

bool DamageGrid::MarkTriangles(const DrawList& list, size_t i, bool onlyTest)
{
    const DrawCommand& c = list[i];
    const PixelRect view = list.Viewport(i, m_framebuffer);
    // A draw that reaches no pixel answers true in both modes: there is nothing to mark and
    // nothing left uncovered.
    if (c.kind != DrawCommand::kClear && (c.count <= 0 || view.IsEmpty()))
        return true;
    size_t count = 0;
    const float* p = c.kind == DrawCommand::kClear ? nullptr : list.WindowPositions(i, &count);
    // The whole viewport where they cannot be placed: as two triangles, so a test asks the same
    // of every tile.
    const float x0 = float(view.x0), y0 = float(view.y0), x1 = float(view.x1), y1 = float(view.y1);
    const float whole[12] = {x0, y0, x1, y0, x1, y1, x1, y1, x0, y1, x0, y0};
    if (!p)
    {
        p = whole;
        count = 12;
    }
    for (size_t k = 0; k + 5 < count; k += 6)
        if (!MarkTriangle(&p[k], &p[k + 2], &p[k + 4], view, onlyTest))
            return false;
    return true;
}

void DamageGrid::MarkCommand(const DrawList& list, size_t i)
{
    MarkTriangles(list, i, false);
}

// True when the tiles the command may touch are all marked already; the grid is left as it is.
bool DamageGrid::Covers(const DrawList& list, size_t i)
{
    return MarkTriangles(list, i, true);
}

std::vector<PixelRect> DamageGrid::Rectangles(size_t maxRects, int64_t passPixels) const
{
    // Runs of marked tiles in each row, each grown downward into the rectangle of the row
    // below when they span the same columns.
    std::vector<PixelRect> rects;
    // The first holds the rectangles that reach down to the row above, the second those that reach
    // down to the current row.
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
            int64_t bestWaste = passPixels;
            for (auto it = open.begin(); it != open.end(); ++it)
            {
                // Take an open rectangle of 32 x 16 and below it a run of the same size set 16
                // pixels to the right. Their box is 48 x 32 = 1536 pixels, 512 more than the two
                // together, so they join if passPixels is above 512.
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
                // Taken out so that a second run of this row cannot claim it as well and cover the
                // same tiles twice.
                open.erase(best);
            }
            next.push_back(run);
            col = end;
        }
        // What is still open was not continued by this row, so it is finished.
        rects.insert(rects.end(), open.begin(), open.end());
        open.swap(next);
    }
    rects.insert(rects.end(), open.begin(), open.end());
    // Tiles of the last column and row may reach past the framebuffer. The merge follows because
    // boxes grown over unmarked tiles can overlap one another.
    for (PixelRect& r : rects)
        r = r.Clipped(m_framebuffer);
    MergeRectangles(rects, maxRects, passPixels);
    return rects;
}

void MergeRectangles(std::vector<PixelRect>& rects, size_t maxRects, int64_t passPixels)
{
    // A limit of 0 is taken as 1, as merging cannot go below one rectangle.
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
            // Erasing an entry before rectangle i moves it down by one place.
            if (k < i)
                --i;
            // Starts over, since the grown box may now overlap rectangles that were already
            // passed.
            k = 0;
        }
    };
    for (size_t i = 0; i < rects.size(); ++i)
        absorb(i);
    // Past about a hundred rectangles the pairs are not worth weighing: one box holds all.
    if (rects.size() > 96)
    {
        PixelRect all;
        for (const PixelRect& r : rects)
            all = all.United(r);
        rects.assign(1, all);
        return;
    }
    // The pixels each pair's box adds, worked out once and again only for a merged rectangle.
    const size_t n = rects.size();
    // The entry for a pair sits at the smaller index as row and the larger as column. With at most
    // 96 rectangles the table has no more than 9216 entries.
    std::vector<int64_t> cost(n * n, INT64_MAX);
    std::vector<uint8_t> alive(n, 1);
    auto weigh = [&](size_t i, size_t j)
    {
        const size_t a = std::min(i, j), b = std::max(i, j);
        // Two 10 x 10 rectangles side by side with a gap of 10 have a box of 30 x 10, so the cost
        // is 300 - 200 = 100. For overlapping ones it can be negative.
        cost[a * n + b] = rects[a].United(rects[b]).Area() - rects[a].Area() - rects[b].Area();
    };
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            weigh(i, j);
    size_t count = n;
    while (count > 1)
    {
        size_t bestI = 0, bestJ = 0;
        int64_t bestCost = INT64_MAX;
        for (size_t i = 0; i < n; ++i)
        {
            if (!alive[i])
                continue;
            for (size_t j = i + 1; j < n; ++j)
                if (alive[j] && cost[i * n + j] < bestCost)
                {
                    bestCost = cost[i * n + j];
                    bestI = i;
                    bestJ = j;
                }
        }
        // Above maxRects the cheapest pair is merged whatever it costs. Within the limit merging
        // goes on only while it adds fewer pixels than a pass is worth.
        if (count <= maxRects && bestCost >= passPixels)
            break;
        rects[bestI] = rects[bestI].United(rects[bestJ]);
        // Merged rectangles are flagged rather than erased, so the indices into cost keep their
        // meaning.
        alive[bestJ] = 0;
        --count;
        // The grown rectangle takes in every rectangle it now overlaps, again as it grows.
        for (bool grew = true; grew;)
        {
            grew = false;
            for (size_t k = 0; k < n; ++k)
                if (alive[k] && k != bestI && rects[k].Intersects(rects[bestI]))
                {
                    rects[bestI] = rects[bestI].United(rects[k]);
                    alive[k] = 0;
                    --count;
                    grew = true;
                }
        }
        // Only the rectangle at bestI has changed, so the costs of the other pairs still hold.
        for (size_t k = 0; k < n; ++k)
            if (alive[k] && k != bestI)
                weigh(bestI, k);
    }
    // The remaining rectangles move to the front in order. The write index does not pass the read
    // index, so no entry is lost before it is copied.
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i)
        if (alive[i])
            rects[kept++] = rects[i];
    rects.resize(kept);
}

std::vector<PixelRect> FindDamage(const DrawList& before, const DrawList& after,
                                  const PixelRect& framebuffer, size_t maxRects, int64_t passPixels,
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
    // The limits leave out the prefix, so no command is matched from both ends. If a draw unlike
    // its neighbours is inserted after the second of five, the prefix is 2, the suffix 3, and the
    // new draw alone remains.
    while (suffix < n - prefix && suffix < m - prefix &&
           before.SameCommand(n - 1 - suffix, after, m - 1 - suffix))
        ++suffix;
    if (n - prefix - suffix == m - prefix - suffix)
    {
        // Paired: a pixel that neither of a changed pair touches sees the same commands.
        for (size_t k = prefix; k < n - suffix; ++k)
            if (!before.SameCommand(k, after, k))
            {
                // Both places are marked: the old one has to be repainted without the former draw,
                // the new one with the current draw.
                grid.MarkCommand(before, k);
                grid.MarkCommand(after, k);
            }
    }
    else
    {
        // With unequal numbers left there is no telling which command replaced which, so the
        // remaining ones of both lists are marked.
        for (size_t k = prefix; k < n - suffix; ++k)
            grid.MarkCommand(before, k);
        for (size_t k = prefix; k < m - suffix; ++k)
            grid.MarkCommand(after, k);
    }
    // Lists can differ in commands that reach no pixel, in which case there is nothing to redraw.
    if (!grid.Any())
        return {};
    return grid.Rectangles(maxRects, passPixels);
}
} // namespace gfx
