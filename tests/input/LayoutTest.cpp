/*
 * Checks where the on-screen play controls land, how large and opaque they are, which sprites they
 * carry and when they are visible. The fixture fills three named sprite lists and hooks them in
 * before any control is built; a test then writes the preferences it needs, builds the controls
 * and reads positions back in screen pixels. Preferences are the shared state: those written
 * before the build take effect with it, later ones wait for ApplyControllerLayout or for the
 * controls to be shown again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/Renderer.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectLayout.h"
#include "input/ControlLayoutManager.h"
#include "input/DPadControl.h"
#include "input/TouchButtonControl.h"
#include "input/TouchControlManager.h"
#include "tests/input/InputFixture.h"
#include "tests/input/PlayControls.h"

using namespace engine;
using input_test::FakeHost;

namespace {

// A null sprite reads as "none", so a cleared slot can be compared by name like a filled one,
// without a null check in the tests.
std::string NameOf(const std::shared_ptr<Sprite>& s) {
    return s ? s->name : "none";
}

class LayoutTest : public input_test::InputTest, protected input_test::PlayControls {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // The name is the list's letter plus the index, so "m9" is entry 9 of the Modern list. An
        // expectation by name therefore proves both the style and the slot that was picked.
        for (auto [list, prefix, count] : {std::tuple{ControllerSpriteList::Modern, "m", 29},
                                           std::tuple{ControllerSpriteList::Arcade, "a", 29},
                                           std::tuple{ControllerSpriteList::Joy, "j", 2}})
            for (int i = 0; i < count; ++i)
                sprites[static_cast<int>(list)].push_back(MakeSprite(prefix + std::to_string(i)));
        // The enum value serves directly as the index into sprites, here and when filling, so it
        // has to stay within 0 to 2. The list is returned by value, which keeps the fixture's own
        // copy unchanged.
        InputHooks::controllerSprites = [this](ControllerSpriteList l) {
            return sprites[static_cast<int>(l)];
        };
        host = GameObject::Create("Host")->AddComponent<FakeHost>();
        InputSystem::AddTouchscreen();
        Step();
    }

    // The play scene's controls canvas and its layout, set up as the scene does it.
    void BuildPlayControls() { Build(/*touchManager=*/true); }
    Vector2 Centre(Component* c) { return RectLayout::PivotScreenPosition(*c->gameObject()); }
    void ExpectAt(Component* c, float x, float y, const char* what) {
        Vector2 p = Centre(c);
        // The tolerance of 0.05 pixel absorbs the float rounding of a fraction multiplied by the
        // screen size.
        EXPECT_NEAR(p.x, x, 0.05) << what;
        EXPECT_NEAR(p.y, y, 0.05) << what;
    }
    TouchButtonControl* A() { return buttons[0]; }
    TouchButtonControl* Start() { return buttons[9]; }

    std::vector<std::shared_ptr<Sprite>> sprites[3];
    FakeHost* host = nullptr;
};

TEST_F(LayoutTest, AspectRatioChoosesTheDefaults) {
    BuildPlayControls();
    struct Case {
        int w, h;
        bool fourThree;
    };
    // 2732x2048 is about 1.334, not exactly 4:3, so the choice needs some tolerance; 2560x1600 is
    // 1.6 and counts as wide. A height of zero gives no ratio and must also end at the wide
    // defaults.
    for (auto c : {Case{2048, 1536, true}, Case{2732, 2048, true}, Case{2560, 1600, false},
                   Case{1920, 1080, false}, Case{1024, 0, false}}) {
        Screen::SetSize(c.w, c.h);
        layout->SelectDefaultParameters();
        EXPECT_EQ(layout->DPAD_DEF.x, c.fourThree ? ControlLayoutManager::DPAD_DEFAULT_X_4_3
                                                  : ControlLayoutManager::DPAD_DEFAULT_X_16_9)
            << c.w << "x" << c.h;
        EXPECT_EQ(layout->BTNC3_DEF.y, c.fourThree ? 0.4111328f : 0.4114258f);
    }
}

TEST_F(LayoutTest, EmptyStoreGivesTheDefaultLayoutAt16By9) {
    BuildPlayControls();
    ExpectAt(dpad, 0.105838f * 1920, 0.1881836f * 1080, "d-pad");
    // Buttons are measured from the right edge, the d-pad from the left: A lies 0.2399125 * 1920 =
    // 460.6 pixels in from the right, at x = 1459.4.
    ExpectAt(A(), 1920 - 0.2399125f * 1920, 0.1003906f * 1080, "A");
    ExpectAt(buttons[2], 1920 - 0.04233704f * 1920, 0.2257812f * 1080, "C");
    // With nothing stored the layout has three buttons, so entries 3 to 8 are built but inactive.
    // START is entry 9 and does not take part in that count.
    for (int i : {3, 4, 5, 6, 7, 8}) EXPECT_FALSE(buttons[i]->gameObject()->activeSelf()) << i;
    EXPECT_FLOAT_EQ(dpad->DPadRing().Scale(), 0.8f);
    EXPECT_FLOAT_EQ(dpad->DPadKnob().Scale(), 0.78f);
    EXPECT_FLOAT_EQ(A()->ButtonSprites().Scale(), 0.67f);
    EXPECT_FLOAT_EQ(Start()->ButtonSprites().Scale(), 1.0f);
    // The scale has to arrive at the scene object as well, not just in the control's own value.
    EXPECT_EQ(A()->ButtonSprites().spriteObject()->rect().localScale.x, 0.67f);

    // Modern style: no knob, the ring shows the d-pad and its nine directions.
    EXPECT_EQ(NameOf(dpad->DPadKnob().IdleSprite()), "none");
    EXPECT_EQ(NameOf(dpad->DPadRing().IdleSprite()), "m0");
    std::vector<std::string> dirs;
    for (auto& s : dpad->DPadRing().StateSprites()) dirs.push_back(NameOf(s));
    // Entry 4, the middle of the nine, is the idle sprite m0 again. The others are m1 to m8 in the
    // ring's own order, which differs from the order of the sprite list.
    EXPECT_EQ(dirs,
              (std::vector<std::string>{"m5", "m1", "m6", "m3", "m0", "m4", "m7", "m2", "m8"}));
    EXPECT_EQ(NameOf(A()->ButtonSprites().IdleSprite()), "m9");
    EXPECT_EQ(NameOf(A()->ButtonSprites().PressedSprite()), "m10");
    EXPECT_EQ(NameOf(Start()->ButtonSprites().IdleSprite()), "m21");
    EXPECT_EQ(A()->ButtonSprites().IdleColor(), Color(1, 1, 1, 1));

    // Three buttons reach the core twice: now and half a second later.
    EXPECT_EQ(host->layouts, std::vector<int>{3});
    Advance(0.6);
    EXPECT_EQ(host->layouts, (std::vector<int>{3, 3}));
}

TEST_F(LayoutTest, StoredPlacesAndSixButtonsAt4By3) {
    Screen::SetSize(2048, 1536);
    // The build reads these values, so they and the screen size have to be in place before it.
    Prefs::SetInt(ControlLayoutManager::KEY_BUTTON_LAYOUT, 6);
    Prefs::SetFloat("btn_b_offset_x", 0.5f);
    Prefs::SetFloat("btn_b_offset_y", 0.25f);
    Prefs::SetString("btn_b_side", "L");
    Prefs::SetString("btn_c_side", "left");  // anything but "L" counts from the right
    Prefs::SetFloat("btn_x_scale", 1.5f);
    BuildPlayControls();
    ExpectAt(dpad, 0.1409224f * 2048, 0.1879883f * 1536, "d-pad");
    ExpectAt(A(), 2048 - 0.3194363f * 2048, 0.100293f * 1536, "A");
    ExpectAt(buttons[1], 0.5f * 2048, 0.25f * 1536, "B from the left");
    ExpectAt(buttons[2], 2048 - 0.0563689f * 2048, 0.2255859f * 1536, "C");
    ExpectAt(buttons[5], 2048 - 0.0563689f * 2048, 0.4111328f * 1536, "Z");
    for (int i : {3, 4, 5}) EXPECT_TRUE(buttons[i]->gameObject()->activeSelf()) << i;
    for (int i : {6, 7, 8}) EXPECT_FALSE(buttons[i]->gameObject()->activeSelf()) << i;
    // A stored scale multiplies the base scale instead of replacing it: 1.5 * 0.67 = 1.005.
    EXPECT_FLOAT_EQ(buttons[3]->ButtonSprites().Scale(), 1.5f * 0.67f);
    // Waiting past the half second shows that six buttons are reported once; the repeated report
    // belongs to the three-button layout.
    Advance(0.6);
    EXPECT_EQ(host->layouts, std::vector<int>{6});

    // The d-pad measured from the right edge.
    Prefs::SetString("dpad_side", "R");
    Prefs::SetFloat("dpad_offset_x", 0.2f);
    // Writing a preference moves nothing by itself. With side "R" the fraction counts from the
    // right: 2048 - 0.2 * 2048 = 1638.4, which is 0.8 of the width.
    layout->ApplyControllerLayout();
    EXPECT_NEAR(Centre(dpad).x, 0.8f * 2048, 0.05);
}

TEST_F(LayoutTest, OpacityAndStyle) {
    Prefs::SetFloat(ControlLayoutManager::KEY_CONTROLLER_OPACITY, 0.5f);
    Prefs::SetInt(ControlLayoutManager::KEY_CONTROLLER_STYLE, ControlLayoutManager::ARCADE);
    BuildPlayControls();
    const Color half{1, 1, 1, 0.5f};
    // Entry 7 is inactive in the three-button layout and still gets the opacity, so it looks right
    // if a larger layout shows it later.
    for (auto* s : {&dpad->DPadRing(), &dpad->DPadKnob(), &A()->ButtonSprites(),
                    &buttons[7]->ButtonSprites()}) {
        EXPECT_EQ(s->IdleColor(), half);
        EXPECT_EQ(s->PressColor(), half);
    }
    EXPECT_EQ(A()->ButtonSprites().spriteRenderer()->color, half);
    // START stays opaque at rest and takes the stored opacity for its pressed colour alone.
    EXPECT_EQ(Start()->ButtonSprites().IdleColor(), Color(1, 1, 1, 1));
    EXPECT_EQ(Start()->ButtonSprites().PressColor(), Color(1, 1, 1, 0.5f));

    // Arcade: the joystick look, a ring that never changes, a larger START.
    EXPECT_EQ(NameOf(dpad->DPadRing().IdleSprite()), "j0");
    EXPECT_EQ(NameOf(dpad->DPadKnob().IdleSprite()), "j1");
    EXPECT_EQ(NameOf(dpad->DPadKnob().PressedSprite()), "j1");
    for (auto& s : dpad->DPadRing().StateSprites()) EXPECT_EQ(s, nullptr);
    EXPECT_EQ(NameOf(A()->ButtonSprites().IdleSprite()), "a9");
    EXPECT_FLOAT_EQ(Start()->ButtonSprites().Scale(), 1.5f);

    // Back to modern: directions refilled, the knob gone.
    Prefs::SetInt(ControlLayoutManager::KEY_CONTROLLER_STYLE, ControlLayoutManager::MODERN);
    layout->ApplyControllerLayout();
    EXPECT_EQ(NameOf(dpad->DPadRing().StateSprites()[7]), "m2");
    EXPECT_EQ(NameOf(dpad->DPadKnob().IdleSprite()), "none");
    // The renderer has to lose its sprite too; otherwise the arcade knob j1 would stay on screen
    // while the control itself reports none.
    EXPECT_EQ(dpad->DPadKnob().spriteRenderer()->sprite, nullptr);

    // A stored style that was never written by the editor reads as modern.
    Prefs::SetInt(ControlLayoutManager::KEY_CONTROLLER_STYLE, 7);
    layout->ApplyControllerLayout();
    EXPECT_EQ(NameOf(dpad->DPadRing().IdleSprite()), "m0");
    EXPECT_FLOAT_EQ(Start()->ButtonSprites().Scale(), 1.0f);
}

TEST_F(LayoutTest, ControlsHideWhileADialogIsOpenAndReturnWithTheStoredLayout) {
    BuildPlayControls();
    TouchControlManager::canShowControl = true;
    // canShowControl has to be set first: enabling the controls while it is false leaves them
    // hidden, as the dialog steps below show.
    TouchControlManager::SetControlEnabled(true);  // play starts in touch mode
    ASSERT_TRUE(canvas->activeSelf());

    // A dialog opens: the dialog base clears both switches.
    TouchControlManager::canShowControl = false;
    TouchControlManager::SetControlEnabled(false);
    EXPECT_FALSE(canvas->activeSelf());
    TouchControlManager::SetControlEnabled(true);  // a mode change meanwhile cannot show them
    EXPECT_FALSE(canvas->activeSelf());
    Prefs::SetFloat("btn_a_offset_x", 0.5f);  // the editor stored a new place meanwhile

    // The dialog closes: the play scene allows them again.
    TouchControlManager::canShowControl = true;
    TouchControlManager::SetControlEnabled(GameInputController::currentInputMode ==
                                           InputMode::TOUCH);
    // Showing the controls applies the layout again, so the place stored while they were hidden is
    // used: half the width in from the right edge, x = 960.
    EXPECT_TRUE(canvas->activeSelf());
    EXPECT_NEAR(Centre(A()).x, 1920 - 0.5f * 1920, 0.05);
}

}  // namespace
