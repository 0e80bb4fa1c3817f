/*
 * Exercises loading object templates by path, the deferred release of unused assets, the joining
 * of worker threads at shutdown, and seeded random ranges. The template tests share a static
 * registry, so their fixture removes the entry afterwards. The worker test builds a World of its
 * own so that the world's end falls inside the test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/Memory.h"
#include "engine/core/Prefab.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

class TemplatesTest : public vh::test::WorldTest {
protected:
    // The registry outlives a single test; removing the entry here works even when a failed ASSERT
    // leaves the body early.
    void TearDown() override {
        Prefabs::Unregister("Prefabs/Test/Box");
        WorldTest::TearDown();
    }
};

TEST_F(TemplatesTest, TemplatesLoadByPathWithoutRegardToCaseAndAnUnknownPathIsNone) {
    Prefabs::Register("Prefabs/Test/Box",
                      {"", [](GameObject& root) { GameObject::Create("Lid", &root); }});
    auto prefab = Prefabs::Load("prefabs\\test/BOX");
    ASSERT_TRUE(prefab);
    EXPECT_EQ(prefab->name,
              "Box");  // a template without a name of its own takes the path's last part
    GameObject* copy = world().Instantiate(*prefab);
    EXPECT_EQ(copy->name(), "Box");
    EXPECT_TRUE(copy->Find("Lid"));
    EXPECT_TRUE(Prefabs::Has("/Prefabs/Test/Box"));

    EXPECT_FALSE(Prefabs::Load("Prefabs/Test/Missing"));
    // Failed loads are counted too. The check uses the difference, since this path has already
    // been asked for once above.
    const int before = Prefabs::LoadCount("Prefabs/Test/Missing");
    EXPECT_FALSE(Prefabs::Load("Prefabs/Test/Missing"));
    EXPECT_EQ(Prefabs::LoadCount("Prefabs/Test/Missing"), before + 1);
    Prefabs::Unregister("PREFABS/Test/Box");
    EXPECT_FALSE(Prefabs::Load("Prefabs/Test/Box"));
    // A template without a builder reads as none too.
    Prefabs::Register("Prefabs/Test/Box", Prefab{});
    EXPECT_FALSE(Prefabs::Load("Prefabs/Test/Box"));
}

TEST_F(TemplatesTest, TheReleaseOfUnusedResourcesIsDoneAtTheEndOfTheNextFrame) {
    auto op = world().UnloadUnusedAssets();
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->isDone());
    Step();
    EXPECT_FALSE(op->isDone());
    Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(world().unusedAssetReleases(), 1);
}

TEST(WorkerThreadsTest, ACollectionOnAWorkerIsJoinedWhenTheWorldShutsDown) {
    // Declared outside the block so that both flags outlive the worker, which is joined only when
    // the World ends.
    std::atomic<bool> release{false};
    std::atomic<int> done{0};
    const uint64_t collections = GC::CollectionCount();
    {
        World world(std::make_unique<ManualClock>());
        // Spins until released, so this job cannot have finished when Count is read below.
        WorkerThreads::Start([&] {
            while (!release) std::this_thread::yield();
            GC::Collect();
            ++done;
        });
        WorkerThreads::Start([] { throw 1; });  // ends its thread quietly
        EXPECT_GE(WorkerThreads::Count(), 2u);
        // Set as the last act before the World is destroyed; without it the join would wait
        // forever on the spinning job.
        release = true;
    }
    // The world's end waited for the job.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(GC::CollectionCount(), collections + 1);
    EXPECT_EQ(WorkerThreads::Count(), 0u);
}

TEST(RandomTest, RangesStayInBoundsAndASeedRepeatsTheSequence) {
    Random::InitState(42);
    std::vector<int> first;
    for (int i = 0; i < 200; ++i) {
        // The integer range leaves out its upper bound, while the float check below allows the
        // bound itself.
        const int v = Random::Range(-200, 200);
        EXPECT_GE(v, -200);
        EXPECT_LT(v, 200);
        first.push_back(v);
    }
    Random::InitState(42);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(Random::Range(-200, 200), first[i]);
    EXPECT_EQ(Random::Range(5, 5), 5);  // an empty range gives its start
    const float f = Random::Range(0.5f, 0.75f);
    EXPECT_GE(f, 0.5f);
    EXPECT_LE(f, 0.75f);
}

}  // namespace
