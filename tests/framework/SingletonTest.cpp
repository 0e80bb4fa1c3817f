/*
 * Checks who becomes the instance of the two singleton bases, and for how long. Scenes registered
 * in SetUp create managers with different ids, so the id read back tells which one won. The tests
 * load these scenes in turn and step a frame where a duplicate's object has to be gone. The lazy
 * kind is asked for directly and creates its own object.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "framework/CorvaneMonoSingleton.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

struct TestManager : CorvaneMonoSingleton<TestManager> {
    int id = 0;
};
struct LazyManager : SingletonMono<LazyManager> {};

class SingletonTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Scenes::Register("SingletonA", [](Scene&) {
            GameObject::Create("first")->AddComponent<TestManager>()->id = 1;
            GameObject::Create("second")->AddComponent<TestManager>()->id = 2;
        });
        Scenes::Register("SingletonB", [](Scene&) {
            GameObject::Create("again")->AddComponent<TestManager>()->id = 3;
        });
        Scenes::Register("Nested", [](Scene&) {
            // Being a child is what matters here: this manager does not outlive its scene, as the
            // root objects of the other scenes do.
            auto* parent = GameObject::Create("parent");
            GameObject::Create("child", parent)->AddComponent<TestManager>()->id = 4;
        });
    }
};

TEST_F(SingletonTest, InstanceIsNoneBeforeAnyWakeAndCreatesNothing) {
    EXPECT_EQ(TestManager::instance(), nullptr);
    // Asking for the instance must not create an object, unlike LazyManager::Instance().
    EXPECT_EQ(world().objectCount(), 0u);
}

TEST_F(SingletonTest, FirstToWakeWinsAndDuplicatesRemoveTheirObject) {
    world().LoadSceneNow("SingletonA");
    ASSERT_NE(TestManager::instance(), nullptr);
    // Already settled when the load returns; the Step below is only for the removal of the
    // duplicate's object.
    EXPECT_EQ(TestManager::instance()->id, 1);
    Step();
    EXPECT_EQ(world().Find("second"), nullptr);
    EXPECT_EQ(TestManager::instance()->id, 1);
}

TEST_F(SingletonTest, PersistentRootInstanceOutlivesLaterScenesAndTheirCopies) {
    world().LoadSceneNow("SingletonA");
    // The manager with id 1 is a root object and survives this load, so the new scene's manager
    // wakes as a duplicate and is removed.
    world().LoadSceneNow("SingletonB");
    Step();
    ASSERT_NE(TestManager::instance(), nullptr);
    EXPECT_EQ(TestManager::instance()->id, 1);
    EXPECT_EQ(world().Find("again"), nullptr);
}

TEST_F(SingletonTest, ManagerBelowAParentDiesWithItsSceneAndIsReplaced) {
    world().LoadSceneNow("Nested");
    ASSERT_NE(TestManager::instance(), nullptr);
    EXPECT_EQ(TestManager::instance()->id, 4);
    // The child with id 4 goes during this load, early enough for the new manager to take its
    // place without a Step.
    world().LoadSceneNow("SingletonB");
    ASSERT_NE(TestManager::instance(), nullptr);
    EXPECT_EQ(TestManager::instance()->id, 3);
}

TEST_F(SingletonTest, LazySingletonCreatesOnceAndNeverAfterQuitting) {
    LazyManager* a = LazyManager::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->gameObject()->name(), "[Singleton] LazyManager");
    EXPECT_EQ(LazyManager::Instance(), a);
    // Destroying the lazy instance counts as quitting, so the next Instance() returns null instead
    // of creating another.
    world().Destroy(a->gameObject());
    Step();
    EXPECT_EQ(LazyManager::Instance(), nullptr);
    // The flag is static and outlasts the world; left set, it would keep LazyManager from being
    // created in later tests of the same process.
    LazyManager::applicationIsQuitting = false;
}

}  // namespace
