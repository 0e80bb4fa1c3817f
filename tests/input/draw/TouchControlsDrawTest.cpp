// The Game scene's on-screen controls drawn by the software renderer: each visual covers the
// rectangle that takes its touches, at several screen shapes and in both styles, pressing shows
// the pressed picture, and the touches land where they did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/InputWiring.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/render/SoftwareRenderer.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Prefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectLayout.h"
#include "framework/MyImageController.h"
#include "framework/MyImageLoader.h"
#include "input/ControlLayoutManager.h"
#include "input/DPadControl.h"
#include "input/TouchButtonControl.h"
#include "input/TouchControlManager.h"
#include "scenes/GameScene.h"
#include "tests/input/InputFixture.h"
#include "tests/input/draw/PictureCheck.h"

using namespace engine;
using draw_test::kCentre;
using draw_test::Shows;
using draw_test::Uv;

namespace {

struct ScreenSize {
    int w, h;
};
const ScreenSize kSizes[] = {{1024, 768}, {1280, 720}, {1920, 1080}};

class TouchControlsDrawTest : public input_test::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // The packaged controller pictures, as the session managers hold them.
        GameObject* images = GameObject::Create("ControllerSprites");
        images->AddComponent<MyImageLoader>()->m_IsSplash = true;
        images->AddComponent<MyImageController>();
        WireInputHooks();
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        InputSystem::AddTouchscreen();
        Step();
    }

    // The Game scene's camera and controls, shown as the play scene shows them at its start.
    void Build(const ScreenSize& size) {
        Screen::SetSize(size.w, size.h);
        scenes::BuildGameCamera();
        layout = scenes::BuildTouchControls();
        ASSERT_TRUE(layout);
        FindObjectOfType<TouchControlManager>(true)->SetEnabled(true);
        TouchControlManager::SetCanShowControl(true);
        TouchControlManager::SetControlEnabled(true);
        Step();
    }
    void Resize(const ScreenSize& size) {
        Screen::SetSize(size.w, size.h);
        layout->ApplyControllerLayout();
        Step();
    }
    const Texture2D& Draw() { return renderer.Render(); }

    DPadControl* DPad() { return layout->_dPad.get(); }
    TouchButtonControl* A() { return layout->_btnA.get(); }

    // The rectangle that takes the visual's touches, on the screen.
    static Rect HitRect(const SpritesRender& s) {
        return RectLayout::ScreenRect(*s.spriteObject());
    }

    // The centre (unless something is drawn over it) and the four edge samples.
    static void ExpectCovers(const Texture2D& frame, const SpritesRender& s, const Sprite& sprite,
                             const std::string& what, bool centre = true) {
        draw_test::ExpectCovers(frame, HitRect(s), sprite, what, centre);
    }
    // The rectangle is the template's size times the layout's scale, centred on the control.
    static void ExpectLaidOut(const SpritesRender& s, Component* control, const std::string& what) {
        const Rect r = HitRect(s);
        const Vector2 at = RectLayout::PivotScreenPosition(*control->gameObject());
        EXPECT_NEAR(r.width, s._size.x * s.Scale(), 0.01f) << what;
        EXPECT_NEAR(r.height, s._size.y * s.Scale(), 0.01f) << what;
        EXPECT_NEAR(r.center().x, at.x, 0.01f) << what;
        EXPECT_NEAR(r.center().y, at.y, 0.01f) << what;
        EXPECT_NEAR(s.CircleRadius(), r.width / 2, 1e-4f) << what;
    }

    ControlLayoutManager* layout = nullptr;
    EventSystem* events = nullptr;
    SoftwareRenderer renderer;
};

TEST_F(TouchControlsDrawTest, EachVisualCoversItsTouchRectangleAtEveryScreenShape) {
    Prefs::SetInt(ControlLayoutManager::KEY_BUTTON_LAYOUT, 6);
    Prefs::SetFloat("btn_b_scale", 1.5f);
    Build(kSizes[0]);
    const auto& look = layout->controllerStyles[ControlLayoutManager::MODERN];
    ASSERT_TRUE(look.dPad && look.buttonA && look.buttonStart) << "the packaged pictures load";
    for (const ScreenSize& size : kSizes) {
        Resize(size);
        const std::string at = std::to_string(size.w) + "x" + std::to_string(size.h);
        const Texture2D& frame = Draw();
        ASSERT_EQ(frame.width(), size.w);

        ExpectLaidOut(DPad()->DPadRing(), DPad(), "d-pad " + at);
        ExpectCovers(frame, DPad()->DPadRing(), *look.dPad, "d-pad " + at);
        const std::pair<TouchButtonControl*, const Sprite*> buttons[] = {
            {layout->_btnA.get(), look.buttonA.get()}, {layout->_btnB.get(), look.buttonB.get()},
            {layout->_btnC.get(), look.buttonC.get()}, {layout->_btnX.get(), look.buttonX.get()},
            {layout->_btnY.get(), look.buttonY.get()}, {layout->_btnZ.get(), look.buttonZ.get()}};
        for (auto [button, sprite] : buttons) {
            const std::string what = button->gameObject()->name() + " " + at;
            ExpectLaidOut(button->ButtonSprites(), button, what);
            ExpectCovers(frame, button->ButtonSprites(), *sprite, what);
        }
        // START is a pill: its rectangle has the picture's shape; sampled inside the rounding.
        const SpritesRender& start = layout->_btnStart->ButtonSprites();
        ExpectLaidOut(start, layout->_btnStart.get(), "START " + at);
        EXPECT_NEAR(HitRect(start).width / HitRect(start).height,
                    look.buttonStart->rect().width / look.buttonStart->rect().height, 0.01f);
        for (Uv uv : {kCentre, Uv{0.2f, 0.5f, "left"}, Uv{0.8f, 0.5f, "right"},
                      Uv{0.5f, 0.15f, "bottom"}, Uv{0.5f, 0.85f, "top"}})
            EXPECT_TRUE(Shows(frame, HitRect(start), *look.buttonStart, uv)) << at;
    }
}

TEST_F(TouchControlsDrawTest, ArcadeJoystickRingAndKnobCoverTheirRectanglesAndTheKnobFollows) {
    Prefs::SetInt(ControlLayoutManager::KEY_CONTROLLER_STYLE, ControlLayoutManager::ARCADE);
    Build(kSizes[2]);
    const auto& ring = DPad()->DPadRing();
    const auto& knob = DPad()->DPadKnob();
    ASSERT_TRUE(layout->stickRing && layout->stickKnob);
    for (const ScreenSize& size : {kSizes[0], kSizes[2]}) {
        Resize(size);
        const std::string at = std::to_string(size.w) + "x" + std::to_string(size.h);
        const Texture2D& frame = Draw();
        ExpectLaidOut(ring, DPad(), "ring " + at);
        ExpectLaidOut(knob, DPad(), "knob " + at);
        // The knob is drawn over the ring's middle.
        ExpectCovers(frame, ring, *layout->stickRing, "ring " + at, false);
        ExpectCovers(frame, knob, *layout->stickKnob, "knob " + at);
    }

    // Pressed right of the dead zone, the knob moves right by its range, its picture with it.
    const Vector2 centre = RectLayout::PivotScreenPosition(*DPad()->gameObject());
    const Rect before = HitRect(knob);
    events->PointerDown(centre + Vector2{80, 0}, 1);
    ASSERT_TRUE(DPad()->isPressed());
    EXPECT_EQ(DPad()->direction(), (Vector2{1, 0}));
    const Rect moved = HitRect(knob);
    EXPECT_NEAR(moved.center().x - before.center().x, DPad()->_rangeOfKnod, 0.01f);
    EXPECT_GT(DPad()->_rangeOfKnod, 20.0f) << "visibly, beyond the dead zone";
    ExpectCovers(Draw(), knob, *layout->stickKnob, "moved knob");
    events->PointerUp(centre + Vector2{80, 0}, 1);
    EXPECT_EQ(HitRect(knob).center().x, before.center().x);
}

TEST_F(TouchControlsDrawTest, PressingShowsThePressedPictureWhereTheTouchLands) {
    Build(kSizes[1]);
    const auto& look = layout->controllerStyles[ControlLayoutManager::MODERN];
    const SpritesRender& a = A()->ButtonSprites();
    const Rect r = HitRect(a);
    // Idle and pressed differ at the centre, so the frame tells them apart.
    const auto texel = [](const Sprite& s) {
        return s.texture()->GetPixel32(static_cast<int>(s.rect().center().x),
                                       static_cast<int>(s.rect().center().y));
    };
    ASSERT_NE(texel(*look.buttonA), texel(*look.buttonA_Pressed));

    // A touch in the rectangle's corner is outside the circle: nothing is pressed.
    const Vector2 centre = r.center();
    events->PointerDown(centre + Vector2{0.45f * r.width, 0.45f * r.height}, 1);
    EXPECT_FALSE(A()->isPressed());
    events->PointerUp(centre + Vector2{0.45f * r.width, 0.45f * r.height}, 1);
    ExpectCovers(Draw(), a, *look.buttonA, "idle");

    // Just inside the circle's edge: pressed, and the pressed picture fills the rectangle.
    events->PointerDown(centre + Vector2{0.45f * r.width, 0}, 1);
    ASSERT_TRUE(A()->isPressed());
    Step();
    EXPECT_TRUE(Gamepad::current()->buttonWest().isPressed());
    ExpectCovers(Draw(), a, *look.buttonA_Pressed, "pressed");
    EXPECT_EQ(HitRect(a), r) << "the rectangle stays as laid out";
    events->PointerUp(centre, 1);
    ExpectCovers(Draw(), a, *look.buttonA, "released");

    // The d-pad shows the direction picture over its whole rectangle.
    const Vector2 pad = RectLayout::PivotScreenPosition(*DPad()->gameObject());
    events->PointerDown(pad + Vector2{0, 60}, 2);
    EXPECT_EQ(DPad()->direction(), (Vector2{0, 1}));
    ExpectCovers(Draw(), DPad()->DPadRing(), *look.dPad_Up, "d-pad up");
    events->PointerUp(pad + Vector2{0, 60}, 2);
}

}  // namespace
