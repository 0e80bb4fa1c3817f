/*
 * Exercises the pool manager on small prefabs registered for the tests. Use hands out a copy of a
 * named template and Return gives it back, while each copy's MyPoolObject records the pool it
 * belongs to. A pooler keeps its copies in a free and an occupied list, and the object tree
 * mirrors these as "chip_Free" and "chip_Occupied" holders. The tests check both sides, so a copy
 * has to change list and parent together.
 */
#include "engine/core/Prefab.h"
#include "tests/toolkit/KitFixture.h"
#include "toolkit/MyPoolManager.h"

namespace vh::test {
namespace {

using MyClasses::MyPoolManager;
using MyClasses::MyPoolObject;
using Type = MyPoolManager::EPoolType;

class KitPoolTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Drops the pools an earlier test filled, so the list sizes below start from zero.
        MyPoolManager::DestroyInstance();
        engine::Prefabs::Register("Prefabs/UI/chip", {"chip", [](engine::GameObject& root) {
                                                          root.rect().sizeDelta = {10, 10};
                                                      }});
        // "late" must be absent at the start, because one test counts its failed loads before
        // registering it.
        engine::Prefabs::Unregister("Prefabs/UI/late");
    }
    void TearDown() override {
        engine::Prefabs::Unregister("Prefabs/UI/chip");
        engine::Prefabs::Unregister("Prefabs/UI/late");
        WorldTest::TearDown();
    }
    MyPoolManager* pools() { return MyPoolManager::Instance(); }
};

TEST_F(KitPoolTest, CopiesAreMadeOnDemandHandedBackAndReused) {
    engine::GameObject* a = pools()->Use("chip", Type::UI);
    engine::GameObject* b = pools()->Use("chip", Type::UI);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // Inactive copies named after the template, marked with their pool, under the holders.
    for (auto* copy : {a, b}) {
        EXPECT_FALSE(copy->activeSelf());
        EXPECT_EQ(copy->name(), "chip");
        ASSERT_TRUE(copy->GetComponent<MyPoolObject>());
        EXPECT_EQ(copy->GetComponent<MyPoolObject>()->Name(), "chip");
        EXPECT_EQ(copy->GetComponent<MyPoolObject>()->Type(), Type::UI);
        EXPECT_EQ(copy->parent()->name(), "chip_Occupied");
    }
    engine::GameObject* kind = pools()->gameObject()->Find("UI");
    ASSERT_TRUE(kind);
    EXPECT_TRUE(kind->Find("chip_Free"));
    EXPECT_EQ(pools()->gameObject()->name(), "PoolManager");

    a->SetActive(true);
    pools()->Return(a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->parent()->name(), "chip_Free");
    // b is still occupied, so the only free copy is a, and getting it back proves reuse.
    EXPECT_EQ(pools()->Use("chip", Type::UI), a);
    EXPECT_EQ(a->parent()->name(), "chip_Occupied");

    // Forced creation makes a new copy while a free one waits.
    pools()->Return(a);
    engine::GameObject* c = pools()->Use("chip", Type::UI, true);
    EXPECT_NE(c, a);
    // Before the forced call a is free and b occupied; c joins b, which gives one free and two
    // occupied.
    EXPECT_EQ(pools()->FindPooler("chip")->ListFree().size(), 1u);
    EXPECT_EQ(pools()->FindPooler("chip")->ListOccupied().size(), 2u);
}

TEST_F(KitPoolTest, AnActivatedFreeCopyIsSkippedAndADoubleReturnCountsOnce) {
    engine::GameObject* a = pools()->Use("chip", Type::UI);
    engine::GameObject* b = pools()->Use("chip", Type::UI);
    pools()->Return(a);
    pools()->Return(b);
    pools()->Return(b);
    auto* pooler = pools()->FindPooler("chip");
    // Three returns of two copies leave two entries, not three. A duplicate entry could later give
    // the same copy to two users.
    EXPECT_EQ(pooler->ListFree().size(), 2u);
    EXPECT_TRUE(pooler->ListOccupied().empty());

    a->SetActive(true);  // someone took it back into use without the pool
    EXPECT_EQ(pools()->Use("chip", Type::UI), b);
    // Only a is left in the free list and it is active, so the pool has to make a third copy.
    engine::GameObject* fresh = pools()->Use("chip", Type::UI);
    EXPECT_NE(fresh, a);
    EXPECT_NE(fresh, b);
}

TEST_F(KitPoolTest, PoolsAreKeyedByNameAloneSoTheFirstKindWins) {
    engine::GameObject* a = pools()->Use("chip", Type::UI);
    // The "chip" pool already exists, so the second kind is not used to look up a template or to
    // build a holder.
    engine::GameObject* b = pools()->Use("chip", Type::Particle);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->GetComponent<MyPoolObject>()->Type(), Type::UI);
    EXPECT_EQ(b->parent(), a->parent());
    EXPECT_EQ(pools()->mDicPooler.size(), 1u);
    EXPECT_FALSE(pools()->gameObject()->Find("Particle"));
}

TEST_F(KitPoolTest, AMissingTemplateGivesNoneAndIsLookedForAgain) {
    const int before = engine::Prefabs::LoadCount("Prefabs/UI/late");
    EXPECT_EQ(pools()->Use("late", Type::UI), nullptr);
    EXPECT_EQ(pools()->Use("late", Type::UI), nullptr);
    // Each failed call tries the load again. A remembered failure would keep the prefab registered
    // below from being found.
    EXPECT_EQ(engine::Prefabs::LoadCount("Prefabs/UI/late"), before + 2);
    engine::Prefabs::Register("Prefabs/UI/late", {"late", [](engine::GameObject&) {}});
    EXPECT_NE(pools()->Use("late", Type::UI), nullptr);
}

TEST_F(KitPoolTest, ObjectsOfNoPoolAreIgnoredOnReturn) {
    pools()->Use("chip", Type::UI);
    engine::GameObject* plain = engine::GameObject::Create("plain");
    engine::GameObject* stray = engine::GameObject::Create("stray");
    // This one carries the pool mark but names a pool that does not exist, while plain has no
    // mark.
    stray->AddComponent<MyPoolObject>()->SetData("unknown", Type::UI);
    pools()->Return(nullptr);
    pools()->Return(plain);
    pools()->Return(stray);
    EXPECT_TRUE(plain->IsRoot());
    EXPECT_TRUE(stray->IsRoot());
    EXPECT_TRUE(pools()->FindPooler("chip")->ListFree().empty());
}

}  // namespace
}  // namespace vh::test
