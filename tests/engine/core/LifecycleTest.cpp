/*
 * Pins down the order of component callbacks and the moment at which an object's destruction takes
 * effect. Probe components append "tag:callback" strings to one vector, which the fixture
 * publishes through a global pointer, so a test can compare a whole sequence even across several
 * objects. Other tests cover the active and enabled flags, delayed destruction, and searches
 * through the hierarchy.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

// Points at the running test's log; while it is null, Note drops the entry.
std::vector<std::string>* g_log = nullptr;

class Probe : public Component {
public:
    explicit Probe(std::string tag = "p") : tag_(std::move(tag)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        ++updates;
        if (logUpdates) Note("Update");
    }
    void LateUpdate() override {
        if (logUpdates) Note("LateUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
    void Note(const std::string& what) {
        if (g_log) g_log->push_back(tag_ + ":" + what);
    }
    // Counted whether or not logUpdates is set, so tests can check frame counts without filling
    // the log with per-frame entries.
    int updates = 0;
    bool logUpdates = false;

private:
    std::string tag_;
};

class Thrower : public Component {
public:
    void Update() override { throw std::runtime_error("boom"); }
};

class LifecycleTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        g_log = &log;
    }
    // The base teardown runs while the log is still attached, so callbacks made during it find a
    // live vector. The pointer is cleared before that vector dies with the fixture.
    void TearDown() override {
        WorldTest::TearDown();
        g_log = nullptr;
    }
    std::vector<std::string> log;
};

TEST_F(LifecycleTest, CallsComeInOrderAcrossTheObjectsLife) {
    auto* go = GameObject::Create("obj");
    auto* p = go->AddComponent<Probe>();
    p->logUpdates = true;
    // No frame has run yet: AddComponent on an active object calls Awake and OnEnable itself, and
    // Start waits for the next frame.
    EXPECT_EQ(log, (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
    Step();
    // Switching off and on again logs OnDisable and OnEnable but no second Awake or Start.
    go->SetActive(false);
    go->SetActive(true);
    // The object still gets the Update and LateUpdate of the frame it dies in; OnDisable and
    // OnDestroy follow them in the expected list.
    world().Destroy(go);
    EXPECT_TRUE(Ref<GameObject>(go)) << "destroy is deferred to the end of the frame";
    Step();
    EXPECT_EQ(log,
              (std::vector<std::string>{"p:Awake", "p:OnEnable", "p:Start", "p:Update",
                                        "p:LateUpdate", "p:OnDisable", "p:OnEnable", "p:Update",
                                        "p:LateUpdate", "p:OnDisable", "p:OnDestroy"}));
}

TEST_F(LifecycleTest, HandlesReadNullOnceDestroyed) {
    auto* go = GameObject::Create("obj");
    Ref<Probe> probe = go->AddComponent<Probe>();
    Ref<GameObject> obj = go;
    ASSERT_TRUE(probe);
    world().Destroy(go);
    Step();
    EXPECT_FALSE(obj);
    EXPECT_FALSE(probe);
    EXPECT_EQ(probe.get(), nullptr);
    EXPECT_TRUE(probe == nullptr);
}

TEST_F(LifecycleTest, InstantiateWakesBeforeReturningAndStartsBeforeFirstUpdate) {
    // The builder fills the tree first and the callbacks come after it returns, parent before
    // child. "hidden" is switched off before it gets its Probe, so that Probe is not woken along
    // with the others.
    Prefab prefab("dialog", [](GameObject& root) {
        root.AddComponent<Probe>("root");
        auto* child = GameObject::Create("child", &root);
        child->AddComponent<Probe>("child");
        auto* hidden = GameObject::Create("hidden", &root);
        hidden->SetActive(false);
        hidden->AddComponent<Probe>("hidden");
        EXPECT_TRUE(g_log->empty()) << "nothing wakes while the template builds";
    });
    GameObject* inst = world().Instantiate(prefab);
    EXPECT_EQ(inst->name(), "dialog");
    EXPECT_EQ(log, (std::vector<std::string>{"root:Awake", "root:OnEnable", "child:Awake",
                                             "child:OnEnable"}));
    log.clear();
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"root:Start", "child:Start"}));
    log.clear();
    // The first activation delivers the Awake that was held back while the object was inactive,
    // without waiting for a frame.
    inst->Find("hidden")->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"hidden:Awake", "hidden:OnEnable"}));
}

TEST_F(LifecycleTest, ComponentEnabledIsApartFromObjectActive) {
    auto* go = GameObject::Create("obj");
    auto* p = go->AddComponent<Probe>();
    Step();
    p->SetEnabled(false);
    // The first frame gave one update, and the three frames spent disabled add none.
    Step(3);
    EXPECT_EQ(p->updates, 1);
    EXPECT_FALSE(p->isActiveAndEnabled());
    EXPECT_TRUE(go->activeInHierarchy());
    p->SetEnabled(true);
    Step();
    EXPECT_EQ(p->updates, 2);
}

TEST_F(LifecycleTest, ParentDeactivationReachesChildren) {
    auto* parent = GameObject::Create("parent");
    auto* child = GameObject::Create("child", parent);
    auto* p = child->AddComponent<Probe>("c");
    Step();
    parent->SetActive(false);
    // activeSelf is the child's own flag and keeps its value; activeInHierarchy also depends on
    // the ancestors.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    Step(2);
    EXPECT_EQ(p->updates, 1);
    EXPECT_EQ(log.back(), "c:OnDisable");
}

TEST_F(LifecycleTest, ExceptionInUpdateIsContained) {
    GameObject::Create("bad")->AddComponent<Thrower>();
    auto* p = GameObject::Create("good")->AddComponent<Probe>();
    // In place before the frames run, so that it sees the exception's text when that is logged.
    vh::test::LogCapture capture;
    Step(2);
    EXPECT_EQ(p->updates, 2);
    EXPECT_TRUE(capture.Contains("boom"));
}

TEST_F(LifecycleTest, ApplicationPauseReachesActiveComponents) {
    GameObject::Create("a")->AddComponent<Probe>("a");
    auto* off = GameObject::Create("b");
    off->AddComponent<Probe>("b");
    off->SetActive(false);
    log.clear();
    world().SetApplicationPause(true);
    world().SetApplicationPause(false);
    EXPECT_EQ(log, (std::vector<std::string>{"a:Pause", "a:Resume"}));
}

TEST_F(LifecycleTest, DelayedDestroyWaitsGameTime) {
    auto* go = GameObject::Create("obj");
    Ref<GameObject> ref = go;
    // 0.4 s of game time falls short of the 0.5 s delay; 0.2 s more makes 0.6 and passes it.
    world().Destroy(go, 0.5);
    Advance(0.4);
    EXPECT_TRUE(ref);
    Advance(0.2);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, HierarchyQueries) {
    auto* root = GameObject::Create("root");
    auto* a = GameObject::Create("a", root);
    auto* b = GameObject::Create("b", root);
    auto* a1 = GameObject::Create("x", a);
    // A second "x" under another parent, so the path lookup and the search order below each have a
    // wrong answer to avoid.
    GameObject::Create("x", b);
    a1->SetTag("Canvas");
    EXPECT_EQ(root->Find("a/x"), a1);
    EXPECT_EQ(root->Find("nothing"), nullptr);
    EXPECT_EQ(b->GetSiblingIndex(), 1);
    // With b moved to the front, pre-order visits root, b and b's "x" before it gets to a's "x".
    b->SetAsFirstSibling();
    EXPECT_EQ(root->GetChild(0), b);
    EXPECT_EQ(world().Find("x"), b->GetChild(0)) << "pre-order in child order";
    EXPECT_EQ(world().FindWithTag("Canvas"), a1);
    // A null parent makes the object a root of the scene, listed after the existing one.
    a1->SetParent(nullptr);
    EXPECT_TRUE(a1->IsRoot());
    auto roots = world().activeScene()->GetRootGameObjects();
    EXPECT_EQ(roots, (std::vector<GameObject*>{root, a1}));
    a->SetParent(a);  // refused
    EXPECT_EQ(a->parent(), root);
}

TEST_F(LifecycleTest, FindObjectsOfTypeSkipsInactiveUnlessAsked) {
    auto* a = GameObject::Create("a");
    a->AddComponent<Probe>();
    auto* b = GameObject::Create("b");
    b->AddComponent<Probe>();
    b->SetActive(false);
    EXPECT_EQ(world().FindObjectsOfType<Probe>().size(), 1u);
    EXPECT_EQ(world().FindObjectsOfType<Probe>(true).size(), 2u);
    EXPECT_EQ(FindObjectOfType<Probe>()->gameObject(), a);
}

}  // namespace
