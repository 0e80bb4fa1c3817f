/*
 * Tests scene loading through the World. A scene is a registered name with a builder function;
 * loading it runs the builder and replaces the scene before it. SetUp registers two small scenes,
 * a static counter shows how many components woke, and Refs show which objects outlive a load. An
 * asynchronous load can be held short of the switch, and roots moved to the persistent scene stay.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

struct Marker : Component {
    // Static, so it counts across all instances and scenes; SetUp sets it back to zero for each
    // test.
    static inline int awakes = 0;
    void Awake() override { ++awakes; }
};

class SceneTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Marker::awakes = 0;
        Scenes::Register("TestA", [](Scene&) {
            auto* canvas = GameObject::Create("Canvas");
            canvas->SetTag("Canvas");
            canvas->AddComponent<Marker>();
            GameObject::Create("Other");
        });
        Scenes::Register("TestB",
                         [](Scene&) { GameObject::Create("B-root")->AddComponent<Marker>(); });
    }
};

TEST_F(SceneTest, LoadNowBuildsAndWakesRootsInOrder) {
    Scene* s = world().LoadSceneNow("TestA");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name(), "TestA");
    EXPECT_TRUE(s->isLoaded());
    auto roots = s->GetRootGameObjects();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->name(), "Canvas");
    EXPECT_EQ(Marker::awakes, 1);
    EXPECT_EQ(world().LoadSceneNow("Nope"), nullptr);
}

TEST_F(SceneTest, AsyncLoadHoldsAtNinetyPercentUntilAllowed) {
    world().LoadSceneNow("TestA");
    Ref<GameObject> old = world().Find("Other");
    int loadedEvents = 0;
    // Added after TestA has loaded, so the listener hears only the TestB load and the count ends
    // at 1.
    world().sceneLoaded.AddListener([&](Scene* s, LoadSceneMode) {
        ++loadedEvents;
        EXPECT_EQ(s->name(), "TestB");
    });
    auto op = world().LoadSceneAsync("TestB");
    ASSERT_TRUE(op);
    // Cleared before any frame runs; otherwise the load could switch scenes during the ten steps
    // below.
    op->allowSceneActivation = false;
    Step(10);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_TRUE(old) << "the old scene stays while activation is held";
    op->allowSceneActivation = true;
    Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_FALSE(old);
    EXPECT_EQ(world().activeScene()->name(), "TestB");
    EXPECT_EQ(loadedEvents, 1);
    EXPECT_EQ(world().LoadSceneAsync("Nope"), nullptr);
}

TEST_F(SceneTest, SurvivorsStayAcrossLoadsAndOnlyRootsSurvive) {
    world().LoadSceneNow("TestA");
    auto* keeper = GameObject::Create("Keeper");
    auto* child = GameObject::Create("Child", keeper);
    // Sits under TestA's Canvas, so once its request is refused it goes down with that scene.
    auto* nested = GameObject::Create("Nested", world().Find("Canvas"));
    DontDestroyOnLoad(keeper);
    DontDestroyOnLoad(nested);  // not a root: refused
    Ref<GameObject> k = keeper, c = child, n = nested;
    world().LoadSceneNow("TestB");
    EXPECT_TRUE(k);
    EXPECT_TRUE(c);
    EXPECT_FALSE(n);
    EXPECT_EQ(keeper->scene(), world().persistentScene());
    // The child was never passed to DontDestroyOnLoad; it moved along with its parent.
    EXPECT_EQ(child->scene(), world().persistentScene());
    EXPECT_EQ(world().activeScene()->GetRootGameObjects().size(), 1u);
    EXPECT_EQ(world().Find("Keeper"), keeper);
}

}  // namespace
