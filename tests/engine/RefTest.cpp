/*
 * Tests intrusive reference counting through its three helpers: the autorelease pool, RefVector
 * and RefPtr. Probe counts its live instances, so a test can tell when an object was really
 * destroyed and not merely released. The fixture empties the shared pool around each test and then
 * requires the live count to be zero, so a test must balance each reference it takes.
 */
#include "engine/base/Ref.h"

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"

namespace {

// Counts live instances; can autorelease another object from its destructor.
class Probe : public eng::Ref {
public:
    static inline int alive = 0;
    Probe() { ++alive; }
    ~Probe() override {
        --alive;
        // Hands over the reference the test got from new. When this destructor runs during a
        // drain, the object enters the pool while the pool is being emptied.
        if (onDestroy) onDestroy->autorelease();
    }
    // Lets a test make creation fail by passing false through createAutoreleased.
    bool init(bool ok = true) { return ok; }
    Probe* onDestroy = nullptr;
};

class RefTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drained before the counter is reset, so a leftover probe cannot die later and push the
        // count below zero.
        eng::AutoreleasePool::current().drain();
        Probe::alive = 0;
    }
    void TearDown() override {
        eng::AutoreleasePool::current().drain();
        // The first drain may destroy a probe whose destructor autoreleases another one; that one
        // waits for this second drain.
        eng::AutoreleasePool::current().drain();
        EXPECT_EQ(Probe::alive, 0) << "leaked objects";
    }
};

TEST_F(RefTest, AutoreleasedObjectLivesUntilDrainUnlessRetained) {
    Probe* loose = eng::createAutoreleased<Probe>();
    Probe* kept = eng::createAutoreleased<Probe>();
    kept->retain();
    EXPECT_TRUE(eng::AutoreleasePool::current().contains(loose));
    EXPECT_EQ(Probe::alive, 2);

    eng::AutoreleasePool::current().drain();
    EXPECT_EQ(Probe::alive, 1);
    // The pool gave up its reference, leaving the one from retain.
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(eng::AutoreleasePool::current().size(), 0u);
    kept->release();
    EXPECT_EQ(Probe::alive, 0);
}

TEST_F(RefTest, ObjectAutoreleasedWhileDrainingWaitsForTheNextDrain) {
    auto* later = new Probe();
    Probe* first = eng::createAutoreleased<Probe>();
    first->onDestroy = later;

    eng::AutoreleasePool::current().drain();
    // Only the first probe died. A drain that also handled new arrivals would leave 0 here.
    EXPECT_EQ(Probe::alive, 1);
    EXPECT_TRUE(eng::AutoreleasePool::current().contains(later));
    eng::AutoreleasePool::current().drain();
    EXPECT_EQ(Probe::alive, 0);
}

TEST_F(RefTest, CreateReturnsNullAndFreesWhenInitFails) {
    // The failed object is deleted at once and must not stay in the pool, where a later drain
    // would release freed memory.
    EXPECT_EQ(eng::createAutoreleased<Probe>(false), nullptr);
    EXPECT_EQ(Probe::alive, 0);
    EXPECT_EQ(eng::AutoreleasePool::current().size(), 0u);
}

TEST_F(RefTest, RefVectorHoldsOneReferencePerElement) {
    auto* a = new Probe();
    auto* b = new Probe();
    {
        eng::RefVector<Probe> list;
        list.pushBack(a);
        list.insert(0, b);
        EXPECT_EQ(list.indexOf(b), 0);
        EXPECT_EQ(a->getReferenceCount(), 2u);

        eng::RefVector<Probe> copy = list;
        // The references are the test's, the list's and the copy's. Moving, below, passes the
        // copy's on without touching the count.
        EXPECT_EQ(a->getReferenceCount(), 3u);
        eng::RefVector<Probe> moved = std::move(copy);
        EXPECT_EQ(a->getReferenceCount(), 3u);
        EXPECT_TRUE(copy.empty());

        EXPECT_TRUE(list.eraseObject(a));
        EXPECT_FALSE(list.eraseObject(a));
        // Left are the test's reference and the one in moved.
        EXPECT_EQ(a->getReferenceCount(), 2u);
        list = moved;  // copy-assign over a list that already holds b
        // The list drops its old b and takes both elements again, so b is held by the test, moved
        // and list.
        EXPECT_EQ(b->getReferenceCount(), 3u);
    }
    // Leaving the scope released what the three vectors held.
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 1u);
    a->release();
    b->release();
    EXPECT_EQ(Probe::alive, 0);
}

TEST_F(RefTest, RefPtrRetainsOnCopyAndReleasesOnReset) {
    auto* object = new Probe();
    eng::RefPtr<Probe> first(object);
    object->release();  // the pointer's reference is now the only one
    {
        eng::RefPtr<Probe> second = first;
        EXPECT_EQ(object->getReferenceCount(), 2u);
        // A move hands over the reference and leaves the source empty, so the count stays at 2:
        // first and third.
        eng::RefPtr<Probe> third = std::move(second);
        EXPECT_FALSE(second);
        EXPECT_EQ(object->getReferenceCount(), 2u);
        third.reset(object);  // resetting to the held object keeps it
        EXPECT_EQ(object->getReferenceCount(), 2u);
    }
    EXPECT_EQ(object->getReferenceCount(), 1u);
    first.reset();
    EXPECT_EQ(Probe::alive, 0);
}

}  // namespace
