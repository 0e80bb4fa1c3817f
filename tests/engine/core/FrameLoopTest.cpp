// The frame loop's per-phase lists and the destruction of large subtrees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

std::vector<std::string>* g_calls = nullptr;

class Named : public Component {
public:
    explicit Named(std::string name) : name_(std::move(name)) {}
    void Update() override {
        if (g_calls) g_calls->push_back(name_);
        if (onUpdate) onUpdate();
    }
    std::function<void()> onUpdate;

private:
    std::string name_;
};

// Its per-frame call is private: the world cannot see it from outside, and calls it anyway.
class PrivateLate : public Component {
public:
    int lates = 0;

private:
    void LateUpdate() override { ++lates; }
};

class Counted : public Component {
public:
    static inline int destroyed = 0;
    void OnDestroy() override {
        ++destroyed;
        if (onDestroy) onDestroy();
    }
    std::function<void()> onDestroy;
};

class FrameLoopTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        g_calls = &calls;
        Counted::destroyed = 0;
    }
    void TearDown() override {
        WorldTest::TearDown();
        g_calls = nullptr;
    }
    std::vector<std::string> calls;
};

TEST_F(FrameLoopTest, UpdatesRunInWakeOrderAndFollowEnablingWithinTheFrame) {
    auto* a = GameObject::Create("a")->AddComponent<Named>("a");
    auto* b = GameObject::Create("b")->AddComponent<Named>("b");
    auto* c = GameObject::Create("c")->AddComponent<Named>("c");
    auto* d = GameObject::Create("d")->AddComponent<Named>("d");
    Step();
    calls.clear();
    // b takes c's call away and gives d's back within the pass; a's comes back next frame.
    d->SetEnabled(false);
    b->onUpdate = [&] {
        c->gameObject()->SetActive(false);
        d->SetEnabled(true);
        a->SetEnabled(false);
        a->SetEnabled(true);
    };
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "d"}));
    b->onUpdate = nullptr;
    c->gameObject()->SetActive(true);
    calls.clear();
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c", "d"}));

    // Destroyed mid-pass: no further calls; the list closes up at the end of the frame.
    a->onUpdate = [&] { world().DestroyImmediate(c->gameObject()); };
    calls.clear();
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "d"}));
    a->onUpdate = nullptr;
    calls.clear();
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "d"}));
}

TEST_F(FrameLoopTest, APerFrameCallTheWorldCannotSeeIsStillMade) {
    auto* p = GameObject::Create("p")->AddComponent<PrivateLate>();
    Step(3);
    EXPECT_EQ(p->lates, 3);
}

TEST_F(FrameLoopTest, DestroyingAParentDestroysEveryChildOnceAndLeavesTheRestInOrder) {
    auto* keepBefore = GameObject::Create("before");
    auto* parent = GameObject::Create("parent");
    auto* keepAfter = GameObject::Create("after");
    auto* elsewhere = GameObject::Create("elsewhere");
    std::vector<Ref<GameObject>> kids;
    for (int i = 0; i < 5000; ++i) {
        auto* kid = GameObject::Create("kid", parent);
        kid->AddComponent<Counted>();
        GameObject::Create("grandchild", kid)->AddComponent<Counted>();
        kids.emplace_back(kid);
    }
    // One child moves another away while it is destroyed: that one goes from its new parent.
    kids[10]->GetComponent<Counted>()->onDestroy = [&] { kids[20]->SetParent(elsewhere); };
    Step();
    world().Destroy(parent);
    Step();
    EXPECT_EQ(Counted::destroyed, 10000);
    for (auto& k : kids) EXPECT_FALSE(k);
    EXPECT_TRUE(elsewhere->children().empty());
    auto roots = world().activeScene()->GetRootGameObjects();
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0], keepBefore);
    EXPECT_EQ(roots[1], keepAfter);
    EXPECT_EQ(roots[2], elsewhere);
    EXPECT_EQ(world().objectCount(), 3u);
}

}  // namespace
