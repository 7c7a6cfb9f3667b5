// A frame's draws as a list, recorded instead of drawn: two lists can be compared (a frame
// that draws what the last one drew need not be drawn again) and the window regions where
// their pictures may differ found, so only those are drawn again.
#pragma once

#include "graphicsengine/Image.h"
#include "graphicsengine/ShaderPrograms.h"

#include <GL/gl.h>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gfx
{
// A rectangle of framebuffer pixels, GL's way up (row 0 at the bottom), x0 <= x < x1.
struct PixelRect
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool IsEmpty() const { return x1 <= x0 || y1 <= y0; }
    int64_t Area() const { return IsEmpty() ? 0 : int64_t(x1 - x0) * int64_t(y1 - y0); }
    bool Intersects(const PixelRect& o) const
    {
        return !IsEmpty() && !o.IsEmpty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    // The smallest rectangle holding both (an empty one adds nothing).
    PixelRect United(const PixelRect& o) const;
    PixelRect Clipped(const PixelRect& o) const;
    bool operator==(const PixelRect& o) const
    {
        return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1;
    }
};

// One recorded draw: everything that decides its pixels. The vertices live in the list.
struct DrawCommand
{
    enum Kind : uint8_t
    {
        kMesh,       // textured triangles (textured or alpha-threshold program)
        kText,       // vertex-coloured textured triangles (vertex-coloured or packed program)
        kPrimitives, // flat-coloured triangles
        kClear,      // the whole colour buffer
    };
    Kind kind = kMesh;
    bool blend = false;
    uint8_t colourMask = 15; // StateManager::GetColourMask's bits
    GLenum blendSource = 0, blendDestination = 0;
    int viewport[4] = {0, 0, 0, 0};
    const ShaderProgram* program = nullptr; // null for a clear
    // The picture sampled (null: none) and its stamp when recorded.
    Image* image = nullptr;
    uint64_t imageStamp = 0;
    // kMesh: the modulation colour; kText: the packed program's texel scale in [0];
    // kClear: the colour.
    float values[4] = {0, 0, 0, 0};
    float projection[16] = {};
    float model[16] = {};
    int count = 0;    // vertices
    int stride = 0;   // bytes per vertex
    size_t first = 0; // offset of the vertices in the list's bytes

    // Equal in everything but where the vertices are kept.
    bool SameStateAs(const DrawCommand& o) const;
};

class DrawList
{
public:
    void Clear();
    // Copies the vertices in; the command's `first` is set (a multiple of its stride). Keeps
    // the image alive while the list is.
    void Add(DrawCommand command, const void* vertices, const ImagePtr& image);
    size_t Size() const { return m_commands.size(); }
    bool IsEmpty() const { return m_commands.empty(); }
    const DrawCommand& operator[](size_t i) const { return m_commands[i]; }
    const uint8_t* Vertices(const DrawCommand& c) const { return m_bytes.data() + c.first; }
    // Every command's vertices, each at its `first`.
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    // The same commands with the same vertices, in the same order.
    bool SameAs(const DrawList& other) const;
    bool SameCommand(size_t i, const DrawList& other, size_t j) const;
    // The framebuffer pixels command i may touch: its triangles' box in window pixels, grown
    // by a pixel each way and kept within its viewport; the whole framebuffer for a clear.
    PixelRect Bounds(size_t i, const PixelRect& framebuffer) const;
    // Whether command i may touch a pixel of the rectangle, given its Bounds: tested triangle
    // by triangle, so a long turned sprite whose box crosses the rectangle but whose triangles
    // do not is left out.
    bool Touches(size_t i, const PixelRect& rect, const PixelRect& bounds) const;
    // Its viewport within the framebuffer (the framebuffer for a clear).
    PixelRect Viewport(size_t i, const PixelRect& framebuffer) const;
    // Its vertices' window positions (x, y pairs, pixels, GL's way up), worked out once per
    // list: null when one cannot be placed (behind the eye, not a number), else `count` floats.
    const float* WindowPositions(size_t i, size_t* count) const;
    void Swap(DrawList& other);

private:
    // Works the positions out into m_positions from m_positionStart[i]; false when they
    // cannot be placed.
    bool PlaceVertices(size_t i) const;

    std::vector<DrawCommand> m_commands;
    std::vector<uint8_t> m_bytes;
    std::vector<ImagePtr> m_images; // alive while a list may still draw them
    // Each command's window positions once asked for: where they start in m_positions
    // (kNotPlaced: not yet, kUnplaceable: they cannot be).
    static constexpr int64_t kNotPlaced = -1, kUnplaceable = -2;
    mutable std::vector<int64_t> m_positionStart;
    mutable std::vector<float> m_positions;
};

// The framebuffer in tiles of kTile pixels, each marked when a draw may touch it.
class DamageGrid
{
public:
    static constexpr int kTile = 16;
    void Reset(const PixelRect& framebuffer);
    // Marks the tiles the command's triangles may touch (tested triangle by triangle, so a
    // long turned sprite marks a strip, not its box).
    void MarkCommand(const DrawList& list, size_t i);
    void MarkRect(const PixelRect& rect);
    bool Any() const { return m_any; }
    // Whether every tile the command's triangles may touch is marked: drawn whole, it changes
    // no pixel outside the marked tiles.
    bool Covers(const DrawList& list, size_t i);
    // Rectangles holding every marked tile, none overlapping, at most maxRects: tiles close
    // enough to share a rectangle are merged, while a rectangle less saves more than the
    // pixels added (a rectangle costs about as much as passPixels pixels).
    std::vector<PixelRect> Rectangles(size_t maxRects, int64_t passPixels) const;

private:
    // Marks the tiles the triangle may touch; with onlyTest, marks none and returns false at
    // the first unmarked tile it may touch. True otherwise.
    bool MarkTriangle(const float* a, const float* b, const float* c, const PixelRect& clip,
                      bool onlyTest = false);
    // The same over the command's triangles (the whole viewport for a clear, or where its
    // vertices cannot be placed).
    bool MarkTriangles(const DrawList& list, size_t i, bool onlyTest);

    PixelRect m_framebuffer;
    int m_columns = 0, m_rows = 0;
    std::vector<uint8_t> m_tiles;
    bool m_any = false;
};

// Merges rectangles that overlap, then nearby ones while what a rectangle less saves, as many
// pixels as passPixels, is worth the pixels added, and always down to maxRects.
void MergeRectangles(std::vector<PixelRect>& rects, size_t maxRects, int64_t passPixels);

// The regions of the framebuffer where the pictures drawn by `before` and by `after` may
// differ, at most maxRects of them, none overlapping (merged as Rectangles does): outside them
// every pixel is touched by the same commands in the same order in both. Empty when the lists
// are the same. commonPrefix, when given, receives how many commands both lists begin with
// alike.
std::vector<PixelRect> FindDamage(const DrawList& before, const DrawList& after,
                                  const PixelRect& framebuffer, size_t maxRects, int64_t passPixels,
                                  size_t* commonPrefix = nullptr);
} // namespace gfx
