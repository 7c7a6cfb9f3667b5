// The running level's object lists. Objects are owned by the level's store; the lists borrow
// them. Every object that enters a list is watched: when anyone deletes it, it leaves every
// list (a walk in progress over a list goes on with the entry after it), so no list keeps a
// dangling entry.
#pragma once

#include "simulator/ObjectPrefetch.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

class Object;
class WalkingExtension;

class LevelObjects
{
public:
    // True when the list holds the object.
    static bool Holds(const std::vector<Object*>& list, const Object* object)
    {
        return std::find(list.begin(), list.end(), object) != list.end();
    }

    LevelObjects() = default;
    // Stops watching; deletes nothing (the Simulator clears the level before).
    ~LevelObjects();
    LevelObjects(const LevelObjects&) = delete;
    LevelObjects& operator=(const LevelObjects&) = delete;

    // What the level is made of while editing, in drawing order (plain platforms first, decor
    // last). A run works on copies and puts these back to their start states when it ends.
    std::vector<Object*> level;
    // A run's update list: the level's movers, emotion and clickable platforms, and what the
    // run spawned.
    std::vector<Object*> active;
    // Objects added during a run (deleted when it ends), newest first.
    std::vector<Object*> spawned;
    // Joining at the next merge; leaving at the next flush.
    std::vector<Object*> pendingAdd;
    std::vector<Object*> pendingRemove;
    // Objects that left a run (still found by GUID until it ends).
    std::vector<Object*> removedDuringRun;
    // Spawned objects that left the run through the pending-remove list: deleted at its end.
    std::vector<Object*> removedSpawned;
    // A run's decoration platforms, drawn last and blown away by explosions.
    std::vector<Object*> decor;
    // A run's platforms other than the plain "platform" object.
    std::vector<Object*> customPlatforms;
    // The walking extensions of a run's active objects.
    std::vector<WalkingExtension*> walkers;
    // Steps left before a dead spawned object is deleted.
    std::map<Object*, int> deadCountdowns;

    // Watches the object's destruction so that no list keeps it once it is gone.
    void Watch(Object* object);
    bool IsWatched(Object* object) const { return m_watched.count(object) != 0; }
    // How many objects have been forgotten so far (a change of the lists where one stood).
    size_t ForgetCount() const { return m_forgets; }
    // Takes the object out of every list and the countdowns.
    void Forget(Object* object);
    // Forgets the object and deletes it through the store that owns it.
    void Delete(Object* object);

    // Calls f on each object of the list (one of the lists above) in order. An object that
    // leaves the list meanwhile (deleted by a script) is not visited, and none is visited twice
    // or skipped.
    template <class F> void Walk(std::vector<Object*>& list, F&& f)
    {
        Walk(list, 0u, std::forward<F>(f));
    }
    // The same for a pass of the step over every object, which names in `prefetch` what f reads
    // of each (objectprefetch::Parts): that is asked for some objects ahead in a long list.
    template <class F> void Walk(std::vector<Object*>& list, unsigned prefetch, F&& f);

    // The end of a run: what it spawned (heroes aside, which their manager keeps) is deleted,
    // and every list but the level and the pending ones is emptied.
    void EndRun() { TearDown(true); }
    // The end of the level: everything in the lists is deleted, each object once, and every
    // list but the pending ones (merged and flushed before) is emptied.
    void DeleteAll() { TearDown(false); }

private:
    struct WalkCursor
    {
        const std::vector<Object*>* list;
        std::ptrdiff_t index;
    };

    void TearDown(bool keepLevel);

    std::map<Object*, int> m_watched; // object -> its destroyed-signal connection
    std::vector<WalkCursor*> m_walks;
    size_t m_forgets = 0;
};

template <class F> void LevelObjects::Walk(std::vector<Object*>& list, unsigned prefetch, F&& f)
{
    WalkCursor cursor{&list, 0};
    m_walks.push_back(&cursor);
    struct Pop
    {
        std::vector<WalkCursor*>& walks;
        ~Pop() { walks.pop_back(); }
    } pop{m_walks};
    for (; cursor.index < static_cast<std::ptrdiff_t>(list.size()); ++cursor.index)
    {
        if (prefetch != 0)
            objectprefetch::Ahead(list, static_cast<size_t>(cursor.index), prefetch);
        f(list[static_cast<size_t>(cursor.index)]);
    }
}
