// The one template every process-wide service is declared with: made once, reached, ended.
#include "util/Singleton.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
class Service : public Singleton<Service>
{
public:
    virtual ~Service() { ++s_destroyed; }
    virtual std::string Name() const { return m_name; }
    static inline int s_destroyed = 0;

protected:
    friend class Singleton<Service>;
    explicit Service(std::string name = "default") : m_name(std::move(name)) {}

private:
    std::string m_name;
};

// What an interface's implementation looks like beside its singleton (the graphics engine).
class OtherService final : public Service
{
public:
    OtherService() : Service("other") {}
    // Still the instance while it is destroyed, as a service's teardown may ask for it.
    ~OtherService() override { seenWhileDestroyed = Service::GetInstance() == this; }
    std::string Name() const override { return "other:" + Service::Name(); }
    static inline bool seenWhileDestroyed = false;
};

class SingletonTest : public ::testing::Test
{
protected:
    void SetUp() override { Service::s_destroyed = 0; }
    void TearDown() override { Service::Destroy(); }
};

TEST_F(SingletonTest, CreateGetDestroyAndASecondCreateIsRefused)
{
    EXPECT_FALSE(Service::Exists());
    EXPECT_EQ(Service::GetInstance(), nullptr);

    ASSERT_TRUE(Service::Create("first"));
    Service* first = Service::GetInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Service::Exists());
    EXPECT_EQ(first->Name(), "first");

    // Refused: the instance stays, nothing else is made or destroyed.
    EXPECT_FALSE(Service::Create("second"));
    EXPECT_FALSE(Service::Create());
    EXPECT_FALSE(Service::Install(std::make_unique<OtherService>()));
    EXPECT_EQ(Service::GetInstance(), first);
    EXPECT_EQ(first->Name(), "first");
    EXPECT_EQ(Service::s_destroyed, 1); // only the refused offer

    EXPECT_TRUE(Service::Destroy());
    EXPECT_EQ(Service::GetInstance(), nullptr);
    EXPECT_FALSE(Service::Exists());
    EXPECT_EQ(Service::s_destroyed, 2);
    EXPECT_TRUE(Service::Destroy()); // nothing to end: still a finalize step that succeeds
    EXPECT_EQ(Service::s_destroyed, 2);

    ASSERT_TRUE(Service::Create());
    EXPECT_EQ(Service::GetInstance()->Name(), "default");
}

TEST_F(SingletonTest, InstallsAnImplementationReachableWhileItIsDestroyed)
{
    OtherService::seenWhileDestroyed = false;
    ASSERT_TRUE(Service::Install(std::make_unique<OtherService>()));
    EXPECT_EQ(Service::GetInstance()->Name(), "other:other");
    EXPECT_FALSE(Service::Install(nullptr));
    Service::Destroy();
    EXPECT_TRUE(OtherService::seenWhileDestroyed);
    EXPECT_EQ(Service::GetInstance(), nullptr);
}

TEST_F(SingletonTest, ScopeLendsItsInstanceAndPutsThePreviousBack)
{
    ASSERT_TRUE(Service::Create("owned"));
    Service* owned = Service::GetInstance();
    {
        Service::Scope scope(std::make_unique<OtherService>());
        EXPECT_EQ(Service::GetInstance(), scope.Get());
        EXPECT_EQ(Service::GetInstance()->Name(), "other:other");
        EXPECT_FALSE(Service::Create("refused while lent"));
        {
            Service::Scope inner(std::make_unique<OtherService>());
            EXPECT_EQ(Service::GetInstance(), inner.Get());
        }
        EXPECT_EQ(Service::GetInstance(), scope.Get());
    }
    EXPECT_EQ(Service::GetInstance(), owned);
    EXPECT_EQ(Service::s_destroyed, 2); // the two lent ones, with their scopes
}
} // namespace
