/*
 * Checks that an object made with CreateHiddenObject gets its per-frame calls like any other,
 * while lookups by name, tag and type and the active scene's root list pass over it and its child.
 * One test takes such an object through frames, DontDestroyOnLoad, a scene load and finally an
 * explicit destroy, which is what ends it.
 */
#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

class HiddenObjectTest : public vh::test::WorldTest {};

struct Worker : Component {
    int updates = 0;
    void Update() override { ++updates; }
};

TEST_F(HiddenObjectTest, AHiddenObjectRunsButNoFinderOrSceneListsItAndLoadsLeaveIt) {
    Scenes::Register("HiddenObjectTest.Next", [](Scene&) { GameObject::Create("Next Root"); });
    GameObject* hidden = world().CreateHiddenObject("Aux");
    auto* worker = hidden->AddComponent<Worker>();
    GameObject* child = GameObject::Create("Aux Child", hidden);
    child->SetTag("Player");
    GameObject::Create("Visible");
    Step(2);

    EXPECT_TRUE(hidden->activeInHierarchy());
    EXPECT_EQ(worker->updates, 2);
    EXPECT_TRUE(hidden->scene()->hidden());
    EXPECT_TRUE(child->scene()->hidden());
    EXPECT_EQ(world().Find("Aux"), nullptr);
    EXPECT_EQ(world().Find("Aux Child"), nullptr);
    EXPECT_EQ(world().FindWithTag("Player"), nullptr);
    EXPECT_EQ(world().FindObjectOfType<Worker>(), nullptr);
    EXPECT_NE(world().Find("Visible"), nullptr);
    for (GameObject* root : world().activeScene()->GetRootGameObjects()) EXPECT_NE(root, hidden);
    world().DontDestroyOnLoad(hidden);
    EXPECT_TRUE(hidden->scene()->hidden()) << "stays hidden";

    // A Ref reads false once its object is gone, so one handle can show both that the load spared
    // the object and that the later destroy did not.
    Ref<GameObject> keep(hidden);
    world().LoadSceneNow("HiddenObjectTest.Next");
    Step();
    EXPECT_TRUE(keep) << "a scene load leaves it";
    EXPECT_EQ(world().Find("Visible"), nullptr);
    // Two frames before the load and one after it make 3.
    EXPECT_EQ(worker->updates, 3);

    Destroy(hidden);
    Step();
    EXPECT_FALSE(keep);
}

}  // namespace
