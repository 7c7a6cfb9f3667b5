// Ownership: an object whose extension throws while the object is being made or cloned is
// freed with everything it made, and its GUID goes back to the pool.
#include "ObjectTestSupport.h"
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "script/LuaTable.h"

#include <memory>
#include <stdexcept>

using namespace ObjectTest;

namespace
{
// Checks, by counting, that a throw in the middle of making or cloning an object leaves nothing
// behind. Both constructors of the fake extension raise one counter and its destructor lowers it,
// so the counter tells how many instances are alive, the registered prototype included. A
// blueprint parameter or a flag decides where the extension throws. The test then compares the
// counter, the free GUIDs and the object list with their values from before.
int g_liveExtensions = 0;

// Counts its instances; reading parameters or cloning throws when asked to.
class FragileExtension : public ObjectExtension<9>
{
public:
    explicit FragileExtension(Object* owner) : ObjectExtension<9>(owner) { ++g_liveExtensions; }
    // Written out because a generated copy would not raise the counter while the destructor would
    // still lower it, and the count would drift down.
    FragileExtension(const FragileExtension& other) : ObjectExtension<9>(other)
    {
        ++g_liveExtensions;
        throwOnClone = other.throwOnClone;
    }
    ~FragileExtension() override { --g_liveExtensions; }
    void LoadParams(LuaTable& table) override
    {
        // Starts at 0 so that a blueprint without the key, such as "sound", loads without a throw.
        int broken = 0;
        table.GetInt("broken", &broken);
        if (broken)
            throw std::runtime_error("broken parameters");
        throwOnClone = false;
        table.GetBool("throwOnClone", &throwOnClone);
    }
    std::unique_ptr<ObjectExtensionBase> Clone(Object* owner) const override
    {
        // A clone for a null owner goes through even with the flag set; only one for a real object
        // throws.
        if (throwOnClone && owner)
            throw std::runtime_error("cannot clone");
        auto copy = std::make_unique<FragileExtension>(*this);
        copy->SetOwner(owner);
        return copy;
    }
    void Update(Fixed) override {}
    void Save(LuaTable&) override {}
    void Load(LuaTable&) override {}

    bool throwOnClone = false;
};

class ObjectOwnershipTest : public ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        ExtensionRegistry::GetInstance()->Register("FragileExtension",
                                                   std::make_unique<FragileExtension>(nullptr));
    }
};

TEST_F(ObjectOwnershipTest, AThrowWhileMakingAnObjectLeaksNothing)
{
    // Not 0: the prototype registered in SetUp is an instance too.
    const int prototypes = g_liveExtensions;
    WriteBlueprint("broken",
                   "ObjectData = { Extensions = { FragileExtension = { broken = 1 } } }\n");
    WriteBlueprint("sound", "ObjectData = { Extensions = { FragileExtension = {} } }\n");
    ObjectManager* manager = ObjectManager::GetInstance();
    const int freeBefore = GuidPool::CountFree();

    EXPECT_THROW(manager->CreateObject("broken"), std::runtime_error);
    EXPECT_TRUE(manager->GetObjects().empty());
    EXPECT_EQ(freeBefore, GuidPool::CountFree()) << "the GUID went back";
    EXPECT_EQ(prototypes, g_liveExtensions) << "the half-made object's extension was freed";

    Object* sound = manager->CreateObject("sound");
    ASSERT_NE(nullptr, sound);
    // The fixture reset the pool, so getting 1 here shows that the failed make did not use that
    // GUID up.
    EXPECT_EQ(1, sound->GetID());
    // Set on the live instance and not on the prototype, so only the clone below fails.
    sound->GetExtension<FragileExtension>()->throwOnClone = true;
    EXPECT_THROW(manager->CloneObject(*sound), std::runtime_error);
    EXPECT_EQ(1u, manager->GetObjects().size());
    EXPECT_EQ(prototypes + 1, g_liveExtensions);

    manager->RemoveObject(sound);
    EXPECT_EQ(prototypes, g_liveExtensions);
    EXPECT_EQ(freeBefore, GuidPool::CountFree());
}
} // namespace
