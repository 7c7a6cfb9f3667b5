// One collision of an object as the collision pass reports it to the object's extensions.
#pragma once

#include "math/Vector2F.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

// The second id of a collision with the level's terrain (all 32 bits set).
inline constexpr uint32_t TerrainCollisionId = 0xFFFFFFFFu;

// Seen by scripts as the class "CollisionReport" with these field names. id_1 is the object
// that receives the report, id_2 the other one; relative_velocity is oriented for id_1.
struct WorldCollisionReport
{
    Vector2F collision_point;
    Vector2F relative_velocity;
    uint32_t collision_count = 0;
    uint32_t id_1 = 0;
    uint32_t id_2 = 0;
};

// The newest reports up to `Capacity`, oldest first, held in place: keeping one writes a slot
// and drops the oldest when full, so it asks for no memory.
template <size_t Capacity> class RecentCollisionReports
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = WorldCollisionReport;
        using difference_type = std::ptrdiff_t;
        using pointer = const WorldCollisionReport*;
        using reference = const WorldCollisionReport&;

        const_iterator() = default;
        const_iterator(const RecentCollisionReports* reports, size_t at)
            : m_reports(reports), m_at(at)
        {
        }
        reference operator*() const { return (*m_reports)[m_at]; }
        pointer operator->() const { return &(*m_reports)[m_at]; }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_at;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }

    private:
        const RecentCollisionReports* m_reports = nullptr;
        size_t m_at = 0;
    };

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const WorldCollisionReport& operator[](size_t i) const { return m_slots[Slot(i)]; }
    WorldCollisionReport& operator[](size_t i) { return m_slots[Slot(i)]; }
    const WorldCollisionReport& front() const { return (*this)[0]; }
    const WorldCollisionReport& back() const { return (*this)[m_size - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

    void push_back(const WorldCollisionReport& report)
    {
        if (m_size < Capacity)
        {
            m_slots[Slot(m_size)] = report;
            ++m_size;
            return;
        }
        m_slots[m_first] = report;
        m_first = m_first + 1 < Capacity ? m_first + 1 : 0;
    }
    void clear()
    {
        m_first = 0;
        m_size = 0;
    }

private:
    size_t Slot(size_t i) const
    {
        const size_t slot = m_first + i;
        return slot < Capacity ? slot : slot - Capacity;
    }

    std::array<WorldCollisionReport, Capacity> m_slots{};
    size_t m_first = 0;
    size_t m_size = 0;
};
