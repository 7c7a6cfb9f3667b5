// Where the objects of a list lie: a grid of their collision shapes' boxes, kept true as the
// shapes move, for questions about the objects near a point (a walker's landing).
#pragma once

#include "math/Fixed.h"
#include "math/Vector2F.h"
#include "physics/Collision.h"

#include <cstdint>
#include <vector>

class Object;
class PixelCollision;

// Built over a list of objects as their shapes are at that moment; while it is installed as the
// shape watcher it hears of every later move or change of extent and files the shape again at
// the next question. It holds the list's objects borrowed: whoever built it rebuilds it before a
// question once the list has changed. Main thread only.
class NeighbourIndex final : public ShapeWatcher
{
public:
    NeighbourIndex() = default;
    ~NeighbourIndex();
    NeighbourIndex(const NeighbourIndex&) = delete;
    NeighbourIndex& operator=(const NeighbourIndex&) = delete;

    // Files every object of the list with a collision mask and installs the index as the shape
    // watcher (taking the place of any other).
    void Build(const std::vector<Object*>& list);
    // Forgets the list and stops watching.
    void Clear();
    bool IsBuilt() const { return m_built; }

    // The objects of the list whose mask box (position + mask origin, mask width and height)
    // may meet the box from `min` to `max`, both corners included, in the list's order: every
    // one that does, and perhaps a few more.
    const std::vector<Object*>& Find(const Vector2F& min, const Vector2F& max);

    // Whether a shape's mask box meets the box from `min` to `max` (the test Find widens).
    static bool MaskBoxMeets(const PixelCollision& shape, const Vector2F& min, const Vector2F& max);

    void ShapeChanged(const Collision& shape) override;

private:
    struct Cells
    {
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1; // inclusive; empty when x1 < x0
    };
    struct Entry
    {
        Object* object;
        const PixelCollision* shape;
        Cells cells;
        bool dirty;
    };

    static int CellOf(Fixed v);
    static Cells CellsOf(const PixelCollision& shape);
    void Place(uint32_t id);
    void Unplace(uint32_t id);
    void FileDirty();
    std::vector<uint32_t>& Cell(int x, int y);

    std::vector<Entry> m_entries; // in the list's order
    std::vector<uint32_t> m_dirty;
    std::vector<std::vector<uint32_t>> m_cells;
    std::vector<uint32_t> m_seen; // per entry: the last question that found it
    uint32_t m_question = 0;
    std::vector<uint32_t> m_found;
    std::vector<Object*> m_result;
    bool m_built = false;
};
