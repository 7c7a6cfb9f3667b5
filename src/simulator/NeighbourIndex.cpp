// The grid of the objects' collision boxes and its upkeep as shapes move.
#include "simulator/NeighbourIndex.h"

#include "object/Object.h"
#include "physics/Model.h"
#include "physics/PixelCollision.h"
#include "simulator/ObjectPrefetch.h"
#include "util/CachePrefetch.h"

#include <algorithm>

namespace
{
// Cells of 64 units over x and y from -1024 to 2048, wider than the world box (which holds
// every object at the start of a step); a box beyond them is filed in the border cells, and so
// is a question beyond them, so the two still meet.
constexpr int kCellShift = 6, kGridOrigin = -1024, kGridCells = 48;
} // namespace

NeighbourIndex::~NeighbourIndex()
{
    Clear();
}

int NeighbourIndex::CellOf(Fixed v)
{
    // The floor of v / 64 from the raw Q32.32 value.
    const int64_t cell =
        (static_cast<int64_t>(v.GetRaw()) >> (32 + kCellShift)) - (kGridOrigin >> kCellShift);
    return static_cast<int>(std::clamp<int64_t>(cell, 0, kGridCells - 1));
}

NeighbourIndex::Cells NeighbourIndex::CellsOf(const PixelCollision& shape)
{
    const BitMask* mask = shape.GetMask();
    if (!mask)
        return {};
    const Fixed x0 = shape.position.x + mask->origin.x, y0 = shape.position.y + mask->origin.y;
    return {CellOf(x0), CellOf(y0), CellOf(x0 + Fixed(mask->GetWidth())),
            CellOf(y0 + Fixed(mask->GetHeight()))};
}

bool NeighbourIndex::MaskBoxMeets(const PixelCollision& shape, const Vector2F& min,
                                  const Vector2F& max)
{
    const BitMask* mask = shape.GetMask();
    if (!mask)
        return false;
    const Fixed x0 = shape.position.x + mask->origin.x, y0 = shape.position.y + mask->origin.y;
    return max.x >= x0 && max.y >= y0 && min.x < x0 + Fixed(mask->GetWidth()) &&
           min.y < y0 + Fixed(mask->GetHeight());
}

std::vector<uint32_t>& NeighbourIndex::Cell(int x, int y)
{
    return m_cells[static_cast<size_t>(y) * kGridCells + static_cast<size_t>(x)];
}

void NeighbourIndex::Build(const std::vector<Object*>& list)
{
    Clear();
    m_cells.resize(static_cast<size_t>(kGridCells) * kGridCells);
    for (size_t i = 0; i < list.size(); ++i)
    {
        objectprefetch::Ahead(list, i, objectprefetch::kBody);
        Object* object = list[i];
        if (!object || !object->GetModel())
            continue;
        PixelCollision& shape = object->GetModel()->GetCollision();
        const auto id = static_cast<uint32_t>(m_entries.size());
        shape.watchSlot = id;
        m_entries.push_back({object, &shape, {}, false});
        Place(id);
    }
    m_seen.assign(m_entries.size(), 0);
    m_question = 0;
    m_built = true;
    ShapeWatcher::Install(this);
}

void NeighbourIndex::Clear()
{
    if (ShapeWatcher::Installed() == this)
        ShapeWatcher::Install(nullptr);
    m_dirty.clear();
    m_built = false;
    // Every step ends with a clear, and most steps of a small level build nothing: the grid is
    // walked only when something was filed in it.
    if (m_entries.empty())
        return;
    for (auto& cell : m_cells)
        cell.clear();
    m_entries.clear();
}

void NeighbourIndex::Place(uint32_t id)
{
    Entry& entry = m_entries[id];
    entry.cells = CellsOf(*entry.shape);
    for (int y = entry.cells.y0; y <= entry.cells.y1; ++y)
        for (int x = entry.cells.x0; x <= entry.cells.x1; ++x)
            Cell(x, y).push_back(id);
}

void NeighbourIndex::Unplace(uint32_t id)
{
    const Cells& cells = m_entries[id].cells;
    for (int y = cells.y0; y <= cells.y1; ++y)
        for (int x = cells.x0; x <= cells.x1; ++x)
        {
            std::vector<uint32_t>& cell = Cell(x, y);
            cell.erase(std::find(cell.begin(), cell.end(), id));
        }
}

void NeighbourIndex::ShapeChanged(const Collision& shape)
{
    const uint32_t id = shape.watchSlot;
    if (id >= m_entries.size() || m_entries[id].shape != &shape || m_entries[id].dirty)
        return;
    m_entries[id].dirty = true;
    m_dirty.push_back(id);
}

void NeighbourIndex::FileDirty()
{
    for (size_t k = 0; k < m_dirty.size(); ++k)
    {
        // The shape a few places on lies in its body, cold since the body last moved.
        if (k + 2 < m_dirty.size())
            PrefetchBytes(m_entries[m_dirty[k + 2]].shape, sizeof(PixelCollision));
        const uint32_t id = m_dirty[k];
        Entry& entry = m_entries[id];
        entry.dirty = false;
        const Cells now = CellsOf(*entry.shape);
        const Cells& was = entry.cells;
        if (now.x0 == was.x0 && now.y0 == was.y0 && now.x1 == was.x1 && now.y1 == was.y1)
            continue;
        Unplace(id);
        Place(id);
    }
    m_dirty.clear();
}

const std::vector<Object*>& NeighbourIndex::Find(const Vector2F& min, const Vector2F& max)
{
    m_result.clear();
    if (!m_built)
        return m_result;
    FileDirty();
    if (++m_question == 0)
    {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_question = 1;
    }
    m_found.clear();
    const int x0 = CellOf(min.x), y0 = CellOf(min.y), x1 = CellOf(max.x), y1 = CellOf(max.y);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            for (uint32_t id : Cell(x, y))
                if (m_seen[id] != m_question)
                {
                    m_seen[id] = m_question;
                    m_found.push_back(id);
                }
    std::sort(m_found.begin(), m_found.end());
    for (uint32_t id : m_found)
        m_result.push_back(m_entries[id].object);
    return m_result;
}
