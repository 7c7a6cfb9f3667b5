// The liveness handle: null once the target dies, never confused with a copy or a successor.
#include "util/WeakHandle.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Checks that a handle answers null after its target's LifeToken is killed or destroyed, and that
// copying a target starts a separate life. Base holds the token, so Derived inherits it and
// handles to either type can share it.
struct Base
{
    virtual ~Base() = default;
    Util::LifeToken life;
};
struct Derived : Base
{
    int value = 7;
};
} // namespace

TEST(WeakHandleTest, AnswersNullOnceTheTargetIsGoneOrKilled)
{
    auto target = std::make_unique<Derived>();
    Util::WeakHandle<Derived> handle(target.get(), target->life);
    Util::WeakHandle<Base> asBase = handle;
    EXPECT_EQ(handle.Get(), target.get());
    EXPECT_EQ(asBase.Get(), static_cast<Base*>(target.get()));
    EXPECT_FALSE(handle.Expired());

    target->life.Kill();
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_TRUE(handle.Expired());

    // A handle made after Kill follows a new life of the same token and works until the object is
    // destroyed.
    Util::WeakHandle<Derived> fresh(target.get(), target->life);
    EXPECT_EQ(fresh.Get(), target.get());
    target.reset();
    EXPECT_TRUE(fresh.Expired());
    EXPECT_FALSE(fresh);
    // An empty handle never had a target, so it does not count as expired.
    EXPECT_FALSE(Util::WeakHandle<Derived>().Expired());
}

TEST(WeakHandleTest, ACopiedTargetHasALifeOfItsOwn)
{
    auto original = std::make_unique<Derived>();
    Util::WeakHandle<Derived> toOriginal(original.get(), original->life);
    auto copy = std::make_unique<Derived>(*original);
    Util::WeakHandle<Derived> toCopy(copy.get(), copy->life);
    original.reset();
    EXPECT_EQ(toOriginal.Get(), nullptr);
    EXPECT_EQ(toCopy.Get(), copy.get());
    EXPECT_NE(toOriginal, toCopy);
}
