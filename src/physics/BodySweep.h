// The collision sweep of a step: the bodies' extents along gravity, walked against it, so that a
// body meets the ground and the bodies below it before those above; each is taken out of the
// ground as its extent ends. What a collision does is the rules' (physics/SweepRules.h).
#pragma once

#include "math/Fixed.h"
#include "physics/Contact.h"
#include "physics/Model.h"
#include "physics/PixelCollision.h"
#include "physics/SweepOpenList.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A sweep is run with a rules type that has
//   void CollideWithTerrain(int id, Model& body);            as the body's extent starts
//   void CollidePair(int first, Model& a, int second, Model& b);  a pair, first < second
//   size_t AheadStages() const;                              how many stages ask ahead (0: none)
//   size_t AheadDistance(size_t stage) const;                how many endpoints ahead a stage is
//   void Ahead(int id, size_t stage);                        the stage for a body starting soon
// Ids number the bodies in the order they were added. Rules that ask for nothing ahead derive
// the last three from SweepRulesBase. The rules are a template parameter, so the walk compiles
// to one loop with them.
struct SweepRulesBase
{
    size_t AheadStages() const { return 0; }
    size_t AheadDistance(size_t) const { return 0; }
    void Ahead(int, size_t) {}
};

class BodySweep
{
public:
    // Starts gathering a step's bodies. `gravityDown`: gravity pulls towards +y, so the walk
    // starts at the bottom.
    void Begin(bool gravityDown)
    {
        m_bodiesBefore.swap(m_bodies);
        m_bodies.clear();
        m_values.clear();
        m_gravityDown = gravityDown;
    }

    // Adds the body as the next id and sets its support depth to 0; false, with nothing
    // changed, when its shape has no mask or no height.
    bool Add(Model& body)
    {
        const PixelCollision& shape = body.GetCollision();
        if (!shape.GetMask())
            return false;
        const Fixed top = shape.position.y + shape.GetOffset().y;
        const Fixed bottom = top + Fixed(shape.GetMask()->GetHeight());
        if (!(bottom > top))
            return false;
        m_values.push_back(m_gravityDown ? -bottom : top);
        m_values.push_back(m_gravityDown ? -top : bottom);
        body.SetSupportDepth(0);
        m_bodies.push_back(&body);
        return true;
    }

    int Count() const { return static_cast<int>(m_bodies.size()); }

    // Walks the bodies' extent ends in order: ends of equal value start before they end, so
    // bodies that touch meet, then by id. As a body's extent starts, the terrain rule; then the
    // pair rule with each open body whose horizontal extent meets its own, in the order they
    // opened; then it opens, and leaves with support depth 100 if anything supported it. As
    // its extent ends it closes and, buried in the ground, is resolved against it once more:
    // past its end the walk reads and moves it no more, and the way out reads only the body
    // and the ground, so it is taken while the body is still in the caches.
    template <class Rules> void Run(const PixelCollision& ground, Fixed dt, Rules& rules);

private:
    // One end of body `id`'s extent.
    struct Endpoint
    {
        int id;
        bool isStart;
        Fixed value;
    };

    // The endpoints in walk order, from this step's values; last step's order is the start
    // when the bodies are the same.
    void SortEndpoints();
    static void HorizontalExtent(const Model& body, Fixed& left, Fixed& right)
    {
        const PixelCollision& shape = body.GetCollision();
        left = shape.position.x + shape.GetOffset().x;
        right = left + Fixed(shape.GetMask()->GetWidth());
    }

    // This step's bodies by id, and last step's: compared by address, never followed.
    std::vector<Model*> m_bodies, m_bodiesBefore;
    // Each id's start and end value, in walk order's direction.
    std::vector<Fixed> m_values;
    std::vector<Endpoint> m_endpoints;
    std::vector<uint64_t> m_keys;
    // The open bodies with their horizontal extents as they are now (a body's extent changes
    // only when one of its collisions moves it).
    SweepOpenList m_open;
    bool m_gravityDown = false;
};

template <class Rules> void BodySweep::Run(const PixelCollision& ground, Fixed dt, Rules& rules)
{
    SortEndpoints();
    // Only the pair being resolved moves, so the open bodies not yet tested keep their extents
    // during the walk: the overlapping ones can be picked out first.
    m_open.Clear(Count());
    const size_t aheadStages = rules.AheadStages();
    const size_t endpoints = m_endpoints.size();
    for (size_t j = 0; j < endpoints; ++j)
    {
        const Endpoint& e = m_endpoints[j];
        for (size_t stage = 0; stage < aheadStages; ++stage)
            if (const size_t at = j + rules.AheadDistance(stage);
                at < endpoints && m_endpoints[at].isStart)
                rules.Ahead(m_endpoints[at].id, stage);
        Model& body = *m_bodies[static_cast<size_t>(e.id)];
        if (!e.isStart)
        {
            m_open.Close(e.id);
            ResolveBuriedBody(ground, body, dt);
            continue;
        }
        rules.CollideWithTerrain(e.id, body);
        Fixed l1, r1;
        HorizontalExtent(body, l1, r1);
        const size_t found = m_open.FindOverlapping(l1, r1);
        for (size_t k = 0; k < found; ++k)
        {
            const uint32_t slot = m_open.Found(k);
            const int otherId = m_open.IdAt(slot);
            Model& other = *m_bodies[static_cast<size_t>(otherId)];
            if (otherId < e.id)
                rules.CollidePair(otherId, other, e.id, body);
            else
                rules.CollidePair(e.id, body, otherId, other);
            Fixed l2, r2;
            HorizontalExtent(other, l2, r2);
            m_open.SetExtent(slot, l2, r2);
        }
        HorizontalExtent(body, l1, r1);
        m_open.Open(e.id, l1, r1);
        if (body.GetSupportDepth() != 0)
            body.SetSupportDepth(100);
    }
}
