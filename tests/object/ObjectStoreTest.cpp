// Object stores: who owns an object, when a removed one is deleted, and where its GUID goes.
#include "object/ObjectStore.h"

#include "ObjectTestSupport.h"
#include "object/GuidPool.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "object/ObjectRandomScope.h"

#include <optional>

using namespace ObjectTest;

namespace
{
// Follows an object's life in a store: made there, handed to another store, removed, or ended with
// the store itself. Removal takes the object off the list and frees its GUID at once, but while an
// ObjectRandomScope is open on the object its deletion is put off. The tests open such a scope to
// stand for a running call, and watch a handle that reads null once the object is deleted. Objects
// made without naming a store go to the manager's loose store.
class ObjectStoreTest : public ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        WriteBlueprint("crate", "ObjectData = {}\n");
    }
    ObjectManager& Manager() { return *ObjectManager::GetInstance(); }
};

TEST_F(ObjectStoreTest, AnObjectRemovedInsideItsOwnCallIsDeletedAtTheStoresNextMake)
{
    ObjectStore level;
    Object* crate = Manager().CreateObject("crate", level);
    ASSERT_NE(nullptr, crate);
    const int guid = crate->GetID();
    const ObjectHandle handle = crate->GetHandle();
    {
        ObjectRandomScope running(crate);
        Manager().RemoveObject(crate);
        EXPECT_TRUE(level.GetObjects().empty());
        EXPECT_TRUE(GuidPool::IsFree(guid)) << "the GUID goes back at removal";
        EXPECT_TRUE(handle.Get() != nullptr) << "not deleted while its own call runs";
        Manager().CreateObject("crate");
        EXPECT_TRUE(handle.Get() != nullptr) << "another store's make leaves it pending";
        level.DeletePending();
        EXPECT_TRUE(handle.Get() != nullptr) << "still not while the call runs";
    }
    // Closing the scope does not delete the object by itself; it stays pending until the store
    // makes another.
    EXPECT_TRUE(handle.Get() != nullptr);
    Object* next = Manager().CreateObject("crate", level);
    EXPECT_EQ(nullptr, handle.Get()) << "deleted at the store's next make";
    level.Remove(next);
    // The loose crate made inside the scope was not kept in a variable; it is the only one in the
    // manager's list.
    Manager().RemoveObject(Manager().GetObjects().front());
}

TEST_F(ObjectStoreTest, AHandOverKeepsTheObjectAndItsGuid)
{
    Object* crate = Manager().CreateObject("crate");
    ASSERT_NE(nullptr, crate);
    EXPECT_EQ(&Manager().GetLooseObjects(), crate->GetStore());
    const int guid = crate->GetID();
    const ObjectHandle handle = crate->GetHandle();
    const int freeBefore = GuidPool::CountFree();
    ObjectStore level;
    // Release gives up ownership and Adopt takes it, so the object is never deleted on the way.
    // Neither step touches the GUID, which is why the free count below is unchanged.
    level.Adopt(Manager().GetLooseObjects().Release(crate));
    EXPECT_EQ(crate, handle.Get());
    EXPECT_EQ(guid, crate->GetID());
    EXPECT_FALSE(GuidPool::IsFree(guid));
    EXPECT_EQ(freeBefore, GuidPool::CountFree());
    EXPECT_EQ(&level, crate->GetStore());
    EXPECT_EQ(crate, level.FindByGUID(guid));
    EXPECT_EQ(nullptr, Manager().FindObjectByGUID(guid));
    EXPECT_TRUE(Manager().GetObjects().empty());

    LogCapture log;
    // The loose store gave the crate away above, so a second release must return null, log it and
    // leave the crate with its new store.
    EXPECT_EQ(nullptr, Manager().GetLooseObjects().Release(crate));
    EXPECT_TRUE(log.Contains("not owned here"));
    EXPECT_EQ(&level, crate->GetStore());
    level.Remove(crate);
}

TEST_F(ObjectStoreTest, AStoresEndDeletesItsObjectsAndReleasesTheirGuids)
{
    const int freeBefore = GuidPool::CountFree();
    // An optional lets the test end the store with reset() while the handles and the GUID are
    // still at hand to check.
    std::optional<ObjectStore> level(std::in_place);
    Object* kept = Manager().CreateObject("crate", *level);
    Object* pending = Manager().CloneObject(*kept, *level);
    ASSERT_NE(nullptr, pending);
    const ObjectHandle keptHandle = kept->GetHandle();
    const ObjectHandle pendingHandle = pending->GetHandle();
    const int keptGuid = kept->GetID();
    {
        ObjectRandomScope running(pending);
        level->Remove(pending);
    }
    // Two GUIDs were taken and one is back: the pending object gave up its own at removal though
    // it still exists, while kept holds the other.
    EXPECT_EQ(freeBefore - 1, GuidPool::CountFree());
    // Ending the store deletes both the object still listed and the one already removed but
    // pending.
    level.reset();
    EXPECT_EQ(nullptr, keptHandle.Get());
    EXPECT_EQ(nullptr, pendingHandle.Get());
    EXPECT_TRUE(GuidPool::IsFree(keptGuid));
    EXPECT_EQ(freeBefore, GuidPool::CountFree());
    EXPECT_EQ(nullptr, ObjectStore::OwnerOf(kept));
}

TEST_F(ObjectStoreTest, ClearRemovesEveryObjectAndTheStoreTakesNewOnes)
{
    const int freeBefore = GuidPool::CountFree();
    ObjectStore shown;
    Object* first = Manager().CreateObject("crate", shown);
    ASSERT_NE(nullptr, first);
    const ObjectHandle firstHandle = first->GetHandle();
    const ObjectHandle pendingHandle = Manager().CloneObject(*first, shown)->GetHandle();
    {
        ObjectRandomScope running(pendingHandle.Get());
        // The scope is open on the clone alone, so Clear deletes the first crate at once and
        // leaves the clone pending. Both GUIDs go back either way.
        shown.Clear();
        EXPECT_TRUE(shown.GetObjects().empty());
        EXPECT_EQ(freeBefore, GuidPool::CountFree());
        EXPECT_EQ(nullptr, firstHandle.Get());
        EXPECT_NE(nullptr, pendingHandle.Get()) << "not deleted while its own call runs";
    }
    // One make checks two things: the pending clone is deleted now, and a cleared store can still
    // be used.
    Object* next = Manager().CreateObject("crate", shown);
    EXPECT_EQ(nullptr, pendingHandle.Get());
    EXPECT_EQ(&shown, next->GetStore());
}

TEST_F(ObjectStoreTest, RemoveGoesToTheStoreThatOwnsTheObject)
{
    ObjectStore level;
    Object* loose = Manager().CreateObject("crate");
    Object* placed = Manager().CreateObject("crate", level);
    ASSERT_NE(nullptr, placed);
    const int placedGuid = placed->GetID();
    EXPECT_EQ(&level, ObjectStore::OwnerOf(placed));
    EXPECT_EQ(placed, level.FindByGUID(placedGuid));

    // The manager is not told the store; it has to find the owner, and the loose crate must stay
    // where it is.
    Manager().RemoveObject(placed);
    EXPECT_TRUE(level.GetObjects().empty());
    EXPECT_TRUE(GuidPool::IsFree(placedGuid));
    EXPECT_EQ(std::vector<Object*>{loose}, Manager().GetObjects());

    // A store leaves another store's object alone, and a second remove is only told.
    LogCapture log;
    // Two refusals, hence the count of 2: level does not own the loose crate, and placed has no
    // owner left.
    level.Remove(loose);
    Manager().RemoveObject(placed);
    EXPECT_EQ(2, log.Count("removed twice?"));
    EXPECT_EQ(std::vector<Object*>{loose}, Manager().GetObjects());
    Manager().RemoveObject(loose);
}
} // namespace
