/*
 * Tests 2D contacts and pointer events by stepping a world that holds a few circles. A test moves
 * an object or queues touch or mouse input, then steps; the handlers of a recording component add
 * words to its log. Take hands out that log and empties it, so each check sees only what came
 * since the previous one. The component also moves its object while dragged, so positions show
 * whether the pointer's world points were right.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/InputSystem.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

// A draggable copy: follows the pointer by relative motion and notes what happens to it.
class Dragger : public Component, public MouseHandler2D, public TriggerHandler2D {
public:
    std::vector<std::string> log;
    bool overlap = false;
    // World point of the latest press or drag. Each drag adds only the difference from it, so an
    // object gripped off its centre does not jump: a press at (210, 210) and a move to (260, 230)
    // shift it by (50, 20).
    Vector3 last;

    void OnMouseDown(const PointerEvent2D& e) override {
        log.push_back("down");
        last = e.worldPosition;
    }
    void OnMouseDrag(const PointerEvent2D& e) override {
        log.push_back("drag");
        auto& r = gameObject()->rect();
        r.anchoredPosition = r.anchoredPosition + (e.worldPosition - last).xy();
        last = e.worldPosition;
    }
    void OnMouseUp(const PointerEvent2D&) override { log.push_back("up"); }
    void OnMouseUpAsButton(const PointerEvent2D&) override { log.push_back("click"); }

    void OnTriggerEnter2D(Collider2D* other) override { Note("enter", other); }
    void OnTriggerStay2D(Collider2D* other) override { Note("stay", other); }
    // The other collider may be null here, when its object was destroyed. There is no tag filter
    // as in Note, so the end of a contact with an untagged object is logged too.
    void OnTriggerExit2D(Collider2D* other) override {
        log.push_back("exit " + (other ? other->name() : std::string("(gone)")));
        overlap = false;
    }

private:
    void Note(const char* what, Collider2D* other) {
        if (!other->CompareTag("acs_button")) return;  // only other copies count
        log.push_back(std::string(what) + " " + other->name());
        overlap = true;
    }
};

class Physics2DTest : public vh::test::WorldTest {
protected:
    struct Copy {
        GameObject* go;
        CircleCollider2D* collider;
        Dragger* dragger;
    };
    // The object has no parent, so its anchored position is also its world position. Colliders
    // start as triggers; tests about dragging turn that off to keep contact words out of the log.
    Copy Make(const std::string& name, Vector2 at, float radius, int order = 0,
              const char* tag = "acs_button") {
        auto* go = GameObject::Create(name);
        go->SetTag(tag);
        go->rect().anchoredPosition = at;
        auto* c = go->AddComponent<CircleCollider2D>();
        c->radius = radius;
        c->isTrigger = true;
        c->sortingOrder = order;
        return {go, c, go->AddComponent<Dragger>()};
    }
    std::vector<std::string> Take(Dragger* d) {
        auto out = d->log;
        d->log.clear();
        return out;
    }
};

using Log = std::vector<std::string>;

TEST_F(Physics2DTest, ContactsBeginStayAndEndBetweenTaggedCopies) {
    auto a = Make("btnA", {100, 100}, 50);
    auto b = Make("btnB", {300, 100}, 50);
    auto label = Make("label", {100, 100}, 10, 0, "Untagged");
    // The buttons are 200 apart with radii that add up to 100, so they do not touch. The label
    // lies inside btnA, and only the label logs it, since the tag filter looks at the other
    // object.
    Step();
    EXPECT_EQ(Take(a.dragger), Log{}) << "the untagged label is ignored by the handler";
    EXPECT_EQ(Take(label.dragger), (Log{"enter btnA"}));

    // Now 80 apart, less than the radii's sum of 100, so both sides log the start of the contact.
    b.go->rect().anchoredPosition = {180, 100};
    Step();
    EXPECT_EQ(Take(a.dragger), (Log{"enter btnB"}));
    EXPECT_EQ(Take(b.dragger), (Log{"enter btnA"}));
    EXPECT_TRUE(a.collider->IsTouching(*b.collider));
    Step();
    EXPECT_EQ(Take(a.dragger), (Log{"stay btnB"}));

    b.go->rect().anchoredPosition = {200, 100};  // exactly touching is not overlapping
    Step();
    EXPECT_EQ(Take(a.dragger), (Log{"exit btnB"}));
    EXPECT_FALSE(a.dragger->overlap);
    EXPECT_FALSE(a.collider->IsTouching(*b.collider));

    // Ending by disabling or destroying the other collider.
    b.go->rect().anchoredPosition = {150, 100};
    Step();
    Take(a.dragger);
    b.collider->SetEnabled(false);
    Step();
    EXPECT_EQ(Take(a.dragger), (Log{"exit btnB"}));
    b.collider->SetEnabled(true);
    Step();
    EXPECT_EQ(Take(a.dragger), (Log{"enter btnB"}));
    // The step right after Destroy has its events thrown away; the exit is expected in the second
    // step, when the collider is no longer there to be named.
    Destroy(b.go);
    Step();
    Take(a.dragger);
    Step();
    EXPECT_EQ(Take(a.dragger), (Log{"exit (gone)"}));
}

TEST_F(Physics2DTest, TwoSolidCollidersDoNotReport) {
    auto a = Make("a", {0, 0}, 50);
    auto b = Make("b", {10, 0}, 50);
    a.collider->isTrigger = b.collider->isTrigger = false;
    Step();
    EXPECT_EQ(Take(a.dragger), Log{});
    // One trigger in the pair is enough. The circles overlapped all along, yet the first report is
    // an enter and not a stay.
    b.collider->isTrigger = true;
    Step();
    EXPECT_EQ(Take(a.dragger), (Log{"enter b"}));
}

TEST_F(Physics2DTest, PositionsAndRadiiFollowTheHierarchy) {
    auto* editor = GameObject::Create("Editor");
    editor->rect().anchoredPosition = {1000, 500};
    editor->rect().localScale = {2, 2, 1};
    auto* copy = GameObject::Create("dpad", editor);
    copy->rect().anchoredPosition = {10, -20};
    copy->rect().localScale = {1.5f, 1, 1};
    auto* c = copy->AddComponent<CircleCollider2D>();
    c->radius = 10;
    c->offset = {2, 0};
    // Parent first: 1000 + 2 x 10 = 1020 and 500 - 2 x 20 = 460. No step is needed before asking.
    EXPECT_EQ(Physics2D::WorldPosition(*copy), (Vector3{1020, 460, 0}));
    // The offset is scaled as well: 2 x (2 x 1.5) = 6 to the right of 1020.
    EXPECT_EQ(c->worldCenter(), (Vector3{1026, 460, 0}));
    EXPECT_FLOAT_EQ(c->worldRadius(), 30);  // 10 x the larger of (3, 2)
    // 1026 + 30 = 1056 lies exactly on the edge and counts as inside, unlike two circles that just
    // touch.
    EXPECT_TRUE(c->OverlapPoint({1056, 460}));
    EXPECT_FALSE(c->OverlapPoint({1057, 460}));
}

TEST_F(Physics2DTest, DragMovesTheTopmostCollider) {
    InputSystem::AddTouchscreen();
    auto ring = Make("DpadRing", {200, 200}, 100, 1000);
    auto knob = Make("DpadKnod", {200, 200}, 40, 2000);
    ring.collider->isTrigger = knob.collider->isTrigger = false;  // no contacts in this test
    Step();
    Take(ring.dragger);
    Take(knob.dragger);

    // The point is inside both circles; the knob's order of 2000 beats the ring's 1000, and the
    // ring hears nothing.
    InputSystem::TouchDown(4, {210, 210});
    Step();
    EXPECT_EQ(Take(knob.dragger), (Log{"down"}));
    EXPECT_EQ(Take(ring.dragger), Log{});
    InputSystem::TouchMove(4, {260, 230});
    Step();
    EXPECT_EQ(knob.go->rect().anchoredPosition, (Vector2{250, 220}));
    Step();  // held without moving: still a drag, by nothing
    EXPECT_EQ(Take(knob.dragger), (Log{"drag", "drag"}));
    InputSystem::TouchUp(4, {260, 230});
    Step();
    // The finger is still over the knob, which followed it, so the release also counts as a click,
    // reported after the up.
    EXPECT_EQ(Take(knob.dragger), (Log{"up", "click"}));
    EXPECT_EQ(Take(ring.dragger), Log{});

    // Outside the knob the ring is on top; a release away from it is no click.
    InputSystem::TouchDown(5, {120, 200});
    Step();
    InputSystem::TouchUp(5, {600, 600});
    Step();
    EXPECT_EQ(Take(ring.dragger), (Log{"down", "up"}));
    EXPECT_EQ(Take(knob.dragger), Log{});

    // A renderer's order, when one is wired, decides over the collider's own.
    Physics2D::SetSortingOrderSource([&](const Collider2D& c) -> std::optional<int> {
        if (&c == ring.collider) return 3000;
        return std::nullopt;
    });
    EXPECT_EQ(Physics2D::OverlapPoint({250, 220}), ring.collider);
    Physics2D::SetSortingOrderSource(nullptr);
    // The list runs from the topmost down, here by the colliders' own orders again.
    EXPECT_EQ(Physics2D::OverlapPointAll({250, 220}),
              (std::vector<Collider2D*>{knob.collider, ring.collider}));
}

TEST_F(Physics2DTest, FingersAndTheMouseArePointersOfTheirOwn) {
    InputSystem::AddTouchscreen();
    auto* mouse = InputSystem::AddMouse();
    auto a = Make("btnA", {100, 100}, 30);
    auto b = Make("btnB", {400, 100}, 30);
    auto c = Make("btnC", {700, 100}, 30);
    a.collider->isTrigger = b.collider->isTrigger = c.collider->isTrigger = false;
    Step();

    InputSystem::TouchDown(1, {100, 100});
    InputSystem::TouchDown(2, {400, 100});
    InputSystem::MouseMove({700, 100});
    InputSystem::MousePress();
    Step();
    InputSystem::TouchMove(1, {110, 100});
    InputSystem::TouchMove(2, {400, 150});
    InputSystem::MouseMove({700, 90});
    Step();
    EXPECT_EQ(a.go->rect().anchoredPosition, (Vector2{110, 100}));
    EXPECT_EQ(b.go->rect().anchoredPosition, (Vector2{400, 150}));
    EXPECT_EQ(c.go->rect().anchoredPosition, (Vector2{700, 90}));

    // A lost pointer still ends its press; a press on nothing and a stray release do nothing.
    InputSystem::RemoveDevice(mouse);
    InputSystem::TouchCancel(2);
    InputSystem::TouchUp(1, {110, 100});
    Step();
    // Removing the mouse and cancelling a finger end the press with an up but no click; only
    // finger 1, released over its button, gets one.
    EXPECT_EQ(Take(c.dragger), (Log{"down", "drag", "up"}));
    EXPECT_EQ(Take(b.dragger), (Log{"down", "drag", "up"}));
    EXPECT_EQ(Take(a.dragger), (Log{"down", "drag", "up", "click"}));
    // This press hits no collider, so releasing the same finger over btnA afterwards must not
    // reach it.
    InputSystem::TouchDown(3, {250, 250});
    Step();
    InputSystem::TouchUp(3, {100, 100});
    Step();
    EXPECT_EQ(Take(a.dragger), Log{});
}

TEST_F(Physics2DTest, ACameraMappingTurnsScreenPointsIntoWorldPoints) {
    // An orthographic camera centred on x = 0, 100 pixels a unit, on a 1920 x 1080 screen.
    Physics2D::SetScreenToWorld([](Vector2 s) {
        return Vector3{(s.x - 960) / 100, (s.y - 540) / 100, 100};
    });
    InputSystem::AddTouchscreen();
    // The radius is in world units: 0.5 is 50 pixels under this mapping.
    auto copy = Make("btnA", {-6, -3}, 0.5f);
    Step();
    InputSystem::TouchDown(0, {360, 240});  // world (-6, -3)
    Step();
    InputSystem::TouchMove(0, {460, 290});
    Step();
    // (460 - 960) / 100 = -5 and (290 - 540) / 100 = -2.5. The mapping's depth of 100 reaches the
    // event but not the two-dimensional position.
    EXPECT_EQ(copy.go->rect().anchoredPosition, (Vector2{-5, -2.5f}));
    EXPECT_EQ(copy.dragger->last, (Vector3{-5, -2.5f, 100}));

    RestartWorld();  // the mapping belongs to the world's camera
    // Without a mapping, screen points pass through unchanged at depth 0.
    EXPECT_EQ(Physics2D::ScreenToWorld({360, 240}), (Vector3{360, 240, 0}));
}

}  // namespace
