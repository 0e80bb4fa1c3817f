#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulation/play/TutorialFlow.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/render/SoftwareRenderer.h"
#include "engine/gfx/render/TextLayout.h"
#include "engine/io/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectLayout.h"
#include "input/ControlNavigationHandler.h"
#include "scenes/TutorialOverlay.h"
#include "tests/framework/wired/FrameworkFixture.h"

namespace vh::test {
namespace {

using engine::GameObject;
using engine::Vector2;

class TutorialFlowTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        engine::Screen::SetSize(1280, 720);
        world().Instantiate(scenes::TutorialOverlayTemplate());
        flow = TutorialFlow::instance();
        ASSERT_NE(flow, nullptr);
        pause = AddButton("PauseButton", {-300, 200});
        rewind = AddButton("RewindButton", {300, 200});
    }

    // A red button on the screen canvas (scaled 1:1 at 1280 x 720).
    GameObject* AddButton(const std::string& name, Vector2 pos) {
        GameObject* obj = GameObject::Create(name, screen()->gameObject());
        obj->rect().anchoredPosition = pos;
        obj->rect().sizeDelta = {120, 120};
        obj->AddComponent<engine::Image>()->color = {1, 0, 0, 1};
        obj->AddComponent<engine::Button>()->onClick.AddListener(
            [this, name] { log.push_back("tap " + name); });
        return obj;
    }
    static Vector2 CentreOf(GameObject* obj) {
        return engine::RectLayout::ScreenRect(*obj).center();
    }
    void Tap(Vector2 at) { engine::EventSystem::current()->Click(at); }
    void TapOverlay() { Tap({640, 100}); }
    std::function<void()> Record(const std::string& what) {
        return [this, what] { log.push_back(what); };
    }
    void Play(GameObject* obj, const std::string& name) {
        flow->PlayAction(obj, "text " + name, Record("start " + name), Record("done " + name));
    }
    bool Lifted(GameObject* obj) {
        auto* c = obj->GetComponent<engine::Canvas>();
        return c && c->overrideSorting && c->sortingOrder == 5 && obj->childCount() == 1 &&
               obj->GetChild(0)->GetComponent<HighlightParticle>();
    }
    bool OverlayShown() {
        return flow->_background->activeSelf() && flow->_btnOverlay->gameObject()->activeSelf() &&
               flow->_txtDisplay->gameObject()->activeSelf();
    }
    bool OverlayHidden() {
        return !flow->_background->activeSelf() && !flow->_btnOverlay->gameObject()->activeSelf() &&
               !flow->_txtDisplay->gameObject()->activeSelf() && flow->_txtDisplay->text.empty();
    }

    TutorialFlow* flow = nullptr;
    GameObject* pause = nullptr;
    GameObject* rewind = nullptr;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// The step dims the screen, lifts the chosen button above the dim with its highlight as first
// child, shows the text and becomes the controller-navigation state.
TEST_F(TutorialFlowTest, AStepDimsTheScreenAndLiftsOneObject) {
    Play(pause, "pause");
    EXPECT_EQ(log, Log{"start pause"});
    EXPECT_TRUE(flow->InTutorial());
    EXPECT_TRUE(OverlayShown());
    EXPECT_EQ(flow->_txtDisplay->text, "text pause");
    EXPECT_TRUE(Lifted(pause));
    EXPECT_FALSE(Lifted(rewind));
    EXPECT_EQ(flow->psComponent->gameObject(), pause->GetChild(0));
    EXPECT_EQ(flow->cvComponent.get(), pause->GetComponent<engine::Canvas>());
    EXPECT_EQ(ControlNavigationHandler::Instance()->currentState.get(), flow->gameObject());

    engine::SoftwareRenderer renderer;
    const engine::Texture2D& frame = renderer.Render();
    auto at = [&](GameObject* o) {
        Vector2 c = CentreOf(o);
        return frame.GetPixel32(static_cast<int>(c.x), static_cast<int>(c.y));
    };
    EXPECT_EQ(at(pause), engine::Color32(255, 0, 0));
    EXPECT_LT(at(rewind).r, 100);  // under the dim
    EXPECT_GT(at(rewind).r, 40);
}

TEST_F(TutorialFlowTest, TapsDuringTheFirstSecondAreIgnored) {
    Play(pause, "pause");
    Advance(0.5);
    TapOverlay();
    Advance(0.4);
    TapOverlay();
    EXPECT_EQ(log, Log{"start pause"});
    EXPECT_TRUE(flow->InTutorial());

    Advance(0.15);
    TapOverlay();
    EXPECT_EQ(log, (Log{"start pause", "done pause"}));
    EXPECT_FALSE(flow->InTutorial());
    EXPECT_TRUE(OverlayHidden());
    Step();
    EXPECT_EQ(pause->GetComponent<engine::Canvas>(), nullptr);
    EXPECT_EQ(pause->childCount(), 0);
    EXPECT_EQ(flow->psComponent.get(), nullptr);
    TapOverlay();  // the overlay is gone: the tap reaches nothing of it
    EXPECT_EQ(log.size(), 2u);
}

// The lifted object draws above the overlay and takes its own taps.
TEST_F(TutorialFlowTest, TheHighlightedObjectTakesItsOwnTaps) {
    Play(pause, "pause");
    Advance(1.2);
    Tap(CentreOf(rewind));  // under the overlay: ends the step instead
    EXPECT_EQ(log, (Log{"start pause", "done pause"}));
    log.clear();

    Play(pause, "pause");
    Advance(1.2);
    Tap(CentreOf(pause));
    EXPECT_EQ(log, (Log{"start pause", "tap PauseButton"}));
    EXPECT_TRUE(flow->InTutorial());
}

// EndAction ends at once with the caller's action in place of the step's own, also within the
// first second; a step started after it is not ended by the first one's late arming.
TEST_F(TutorialFlowTest, EndActionReplacesTheStepsOnDone) {
    Play(pause, "pause");
    Advance(1.1);
    flow->EndAction(Record("ended by caller"));
    EXPECT_EQ(log, (Log{"start pause", "ended by caller"}));
    EXPECT_TRUE(OverlayHidden());
    Advance(1);
    TapOverlay();
    EXPECT_EQ(log.size(), 2u);
    log.clear();

    Play(pause, "pause");
    Advance(0.3);
    flow->EndAction(nullptr);
    Advance(0.2);
    Play(rewind, "rewind");
    Advance(0.7);  // 1.2 s after the first step, 0.7 s into the second
    TapOverlay();
    EXPECT_EQ(log, (Log{"start pause", "start rewind"}));
    Advance(0.4);
    TapOverlay();
    EXPECT_EQ(log, (Log{"start pause", "start rewind", "done rewind"}));
}

TEST_F(TutorialFlowTest, EndActionWithoutAStepSwitchesOffAndRunsTheAction) {
    flow->_background->SetActive(true);
    flow->EndAction(Record("action"));
    EXPECT_EQ(log, Log{"action"});
    EXPECT_TRUE(OverlayHidden());
    EXPECT_FALSE(flow->InTutorial());
    flow->EndAction(nullptr);
}

TEST_F(TutorialFlowTest, NoStepStartsWhileTheOverlayIsInactive) {
    flow->gameObject()->SetActive(false);
    Play(pause, "pause");
    Advance(2);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(flow->InTutorial());
    EXPECT_FALSE(Lifted(pause));
    flow->gameObject()->SetActive(true);
    Play(pause, "pause");
    EXPECT_EQ(log, Log{"start pause"});
}

// The play scene's chain: the end of the first step starts the second; one object is lifted at
// a time, and each step ignores taps for its own first second.
TEST_F(TutorialFlowTest, ChainedStepsShowOneHighlightAtATime) {
    flow->PlayAction(pause, "first", Record("start 1"), [this] {
        log.push_back("done 1");
        Play(rewind, "2");
    });
    Advance(1.1);
    TapOverlay();
    EXPECT_EQ(log, (Log{"start 1", "done 1", "start 2"}));
    EXPECT_TRUE(OverlayShown());
    EXPECT_EQ(flow->_txtDisplay->text, "text 2");
    Step();
    EXPECT_FALSE(Lifted(pause));
    EXPECT_EQ(pause->GetComponent<engine::Canvas>(), nullptr);
    EXPECT_TRUE(Lifted(rewind));
    Advance(0.5);
    TapOverlay();
    EXPECT_EQ(log.size(), 3u);
    Advance(0.6);
    TapOverlay();
    EXPECT_EQ(log.back(), "done 2");
    Step();
    EXPECT_FALSE(Lifted(rewind));
}

// A step asked for while one shows takes its place (the first one's end never runs), and an
// overlay destroyed mid-step leaves no lifted object behind.
TEST_F(TutorialFlowTest, ANewStepOrTheOverlaysEndClearsTheShowingHighlight) {
    Play(pause, "pause");
    Play(rewind, "rewind");
    Step();
    EXPECT_FALSE(Lifted(pause));
    EXPECT_EQ(pause->childCount(), 0);
    EXPECT_TRUE(Lifted(rewind));
    Advance(1.1);
    TapOverlay();
    EXPECT_EQ(log, (Log{"start pause", "start rewind", "done rewind"}));

    Play(pause, "pause");
    world().Destroy(flow->gameObject());
    Step();
    EXPECT_EQ(TutorialFlow::instance(), nullptr);
    EXPECT_EQ(pause->GetComponent<engine::Canvas>(), nullptr);
    EXPECT_EQ(pause->childCount(), 0);
}

// The overlay survives scene loads and takes each new scene's main camera.
TEST_F(TutorialFlowTest, OverlayKeepsAcrossScenesAndTakesTheMainCamera) {
    engine::Scenes::Register("TutorialCameraScene", [](engine::Scene&) {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<engine::Camera>();
    });
    world().LoadSceneNow("TutorialCameraScene");
    Step();
    ASSERT_EQ(TutorialFlow::instance(), flow);
    ASSERT_NE(engine::Camera::main(), nullptr);
    EXPECT_EQ(flow->_canvas->worldCamera.get(), engine::Camera::main());
}

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

// The step's sentence is laid out where the renderer draws it, whole, and clear of the
// highlighted object with its pulsing frame at its largest: for objects in a corner, in the
// middle and at the bottom, at 16:9, 4:3 and 19.5:9.
TEST_F(TutorialFlowTest, TheTextStaysClearOfTheHighlightAtEveryAspect) {
    struct Size {
        int width, height;
    };
    struct Place {
        const char* name;
        Vector2 anchor, position, size;
    };
    const Size sizes[] = {{1280, 720}, {1024, 768}, {2340, 1080}};
    const Place places[] = {
        {"Corner", {1, 1}, {-80, -80}, {120, 120}},     // the pause button
        {"Middle", {0.5f, 0.5f}, {0, -40}, {380, 84}},  // a menu button
        {"Bottom", {0.5f, 0}, {0, 70}, {380, 84}},
        {"TopMiddle", {0.5f, 1}, {0, -200}, {380, 84}},
    };
    const std::string sentence =
        "Change the controls, the screen filter and the sound here, or read how the buttons "
        "work before the next game starts.";
    for (const Size& size : sizes) {
        engine::Screen::SetSize(size.width, size.height);
        for (const Place& place : places) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " " +
                         place.name);
            GameObject* target = AddButton(place.name, place.position);
            target->rect().anchorMin = target->rect().anchorMax = place.anchor;
            target->rect().sizeDelta = place.size;
            flow->PlayAction(target, sentence, nullptr, nullptr);
            Step(2);

            // The highlight: the object and its frame at the pulse's peak.
            engine::Rect lit = engine::RectLayout::ScreenRect(*target);
            GameObject* fx = flow->psComponent->gameObject();
            const engine::Rect fxRect = engine::RectLayout::ScreenRect(*fx);
            const float grow = (1 + flow->psComponent->growth) / fx->rect().localScale.x;
            const Vector2 c = fxRect.center();
            const float w = fxRect.width * grow, h = fxRect.height * grow;
            lit = {std::min(lit.x, c.x - w / 2), std::min(lit.y, c.y - h / 2),
                   std::max(lit.width, w), std::max(lit.height, h)};

            GameObject* label = flow->_txtDisplay->gameObject();
            const engine::RectPlacement placed = engine::RectLayout::Compute(*label);
            EXPECT_FALSE(Overlap(placed.screenRect, lit));
            engine::TextBox box;
            box.rect = placed.screenRect;
            box.scale = std::fabs(placed.scale.y);
            box.alignment = flow->_txtDisplay->alignment;
            auto layout = engine::LayoutText(flow->_txtDisplay->Runs(), box);
            if (!engine::Fonts::Instance().available()) continue;
            EXPECT_GE(layout.lines, 1);
            EXPECT_EQ(layout.droppedLines, 0) << "the whole sentence is shown";
            for (const auto& g : layout.glyphs) {
                const engine::Rect glyph{
                    static_cast<float>(g.x), static_cast<float>(g.yTop - g.glyph->height),
                    static_cast<float>(g.glyph->width), static_cast<float>(g.glyph->height)};
                EXPECT_FALSE(Overlap(glyph, lit)) << "a letter under the highlight";
                EXPECT_GE(glyph.y, 0);
                EXPECT_LE(glyph.yMax(), static_cast<float>(size.height));
                if (Overlap(glyph, lit)) break;
            }
            flow->EndAction(nullptr);
            engine::Destroy(target);
            Step();
        }
    }
    engine::Screen::SetSize(1280, 720);
}

}  // namespace
}  // namespace vh::test
