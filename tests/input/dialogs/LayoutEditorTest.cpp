/*
 * Works the on-screen layout editor with simulated touches and button presses and checks where the
 * copies go, what the dialog shows and what reaches the preferences. A test stores its starting
 * layout, calls OpenEditor, which reads that layout, and then taps or drags copies through the
 * touch helpers. The helpers turn world positions into screen pixels for the touch and run frames
 * between its phases. Edits live in the copies until a confirmation writes them; the confirmation
 * test then lets the play controls apply the stored values and compares both places.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "engine/gfx/Camera.h"
#include "engine/input/Haptics.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectLayout.h"
#include "framework/Dialog2Buttons.h"
#include "frontend/MainMenuScene.h"
#include "input/AdvancedControlEditor.h"
#include "input/ButtonDragger.h"
#include "input/ButtonOverlay.h"
#include "input/ControlLayoutManager.h"
#include "input/DPadControl.h"
#include "input/DialogAdvancedControlSettings.h"
#include "input/HapticTouch.h"
#include "input/TouchButtonControl.h"
#include "input/TouchControlManager.h"
#include "tests/input/PlayControls.h"
#include "tests/input/dialogs/ControlsDialogFixture.h"

using namespace engine;
using Side = ButtonDragger::Side;

namespace {

// Screen size in pixels, used to turn stored fractions into pixels and back. It has to agree with
// the screen the fixture sets up, or the position checks compare different scales.
constexpr float kW = 1920, kH = 1080;

// Joins the dialog fixture with the play scene's touch controls, which exist only in a test that
// calls BuildPlayControls. The dialog and editor pointers are filled by OpenEditor and refer to
// the dialog opened last, so after a close they must not be used until it is opened again.
class LayoutEditorTest : public controls_test::ControlsDialogTest,
                         protected input_test::PlayControls {
protected:
    // ---- the play scene's controls, laid out by the stored layout as the play scene does
    void BuildPlayControls() { Build(); }

    // ---- the editor
    DialogAdvancedControlSettings* OpenEditor() {
        dialog = Open<DialogAdvancedControlSettings>(
            scenes::ControlsTemplates::AdvancedControlSettings());
        // The members behind a failed opening are not usable, so callers assert the returned
        // pointer before they touch editor.
        if (!dialog) return nullptr;
        editor = dialog->btnEditor.get();
        Step();
        Advance(0.5);  // the copies show 0.4 s after the dialog
        return dialog;
    }
    // Gives the copy's centre in screen pixels, the unit in which touches are sent and offsets are
    // stored as fractions. The depth is dropped.
    Vector2 ScreenOf(ButtonDragger* copy) {
        Vector3 s = engine::WorldToScreen(copy->position());
        return {s.x, s.y};
    }
    Vector2 World(ButtonDragger* copy) { return copy->position().xy(); }
    // A finger on the copy's centre for `seconds`.
    void Press(ButtonDragger* copy, double seconds) {
        // The point is read once, before the finger goes down, so press and release hit the same
        // pixel. The frame after each lets the editor see them as separate events.
        Vector2 p = ScreenOf(copy);
        InputSystem::TouchDown(0, p, touch);
        Step();
        Advance(seconds);
        InputSystem::TouchUp(0, p, touch);
        Step();
    }
    // A press of 0.1 s counts as a tap and changes the size; one of 0.2 s no longer does.
    void Tap(ButtonDragger* copy) { Press(copy, 0.1); }
    // Drags the copy by a screen offset in a few moves; held long enough not to be a tap.
    void DragBy(ButtonDragger* copy, Vector2 delta) {
        Vector2 p = ScreenOf(copy);
        InputSystem::TouchDown(0, p, touch);
        Step();
        for (int i = 1; i <= 5; ++i) {
            // The finger advances by fifths of the way: an offset of (200, 100) is sent as (40,
            // 20), (80, 40) and so on up to the full (200, 100), with one frame for each.
            InputSystem::TouchMove(0, p + delta * (static_cast<float>(i) / 5), touch);
            Step();
        }
        // This wait alone takes the press past the tap limit, so a drag leaves the size as it was.
        Advance(0.2);
        InputSystem::TouchUp(0, p + delta, touch);
        Step();
    }
    // Turns a world target into a screen offset from the copy's present place. The limits of the
    // drag area still apply, so a target outside it is not reached.
    void DragTo(ButtonDragger* copy, Vector2 world) {
        Vector3 target = engine::WorldToScreen({world.x, world.y, 0});
        DragBy(copy, Vector2{target.x, target.y} - ScreenOf(copy));
    }
    // Every layout key the editor may write that the store holds.
    static std::vector<std::string> StoredLayoutKeys() {
        // Joins ten copy names with four suffixes and adds the four general keys, vibration
        // included. An empty result therefore shows that neither places nor settings were written.
        std::vector<std::string> found;
        for (const char* key : {"dpad", "btn_a", "btn_b", "btn_c", "btn_x", "btn_y", "btn_z",
                                "btn_c1", "btn_c2", "btn_c3"})
            for (const char* suffix : {"_offset_x", "_offset_y", "_scale", "_side"})
                if (Prefs::HasKey(std::string(key) + suffix))
                    found.push_back(std::string(key) + suffix);
        for (const char* key :
             {ControlLayoutManager::KEY_BUTTON_LAYOUT, ControlLayoutManager::KEY_CONTROLLER_STYLE,
              ControlLayoutManager::KEY_CONTROLLER_OPACITY, HapticTouch::KEY_VIBRATION_MODE})
            if (Prefs::HasKey(key)) found.push_back(key);
        return found;
    }
    bool ConfirmEnabled() { return dialog->confirmButton->interactable(); }
    std::string Label(ButtonDragger* copy) { return copy->overlay->text->text; }
    // World point under a screen pixel. World x is 0 in the middle of the screen, so W(0, 0) is
    // the lower left corner with a negative x, and negating an x mirrors it to the other half.
    static Vector3 W(float sx, float sy) { return engine::ScreenToWorld({sx, sy, 0}); }

    DialogAdvancedControlSettings* dialog = nullptr;
    AdvancedControlEditor* editor = nullptr;
};

TEST_F(LayoutEditorTest, OpensWithTheCopiesAtTheStoredLayout) {
    // B normally sits on the right. With side L its x fraction counts from the left edge, so it is
    // expected at 0.3 x 1920 = 576 and 0.25 x 1080 = 270 pixels.
    Prefs::SetString("btn_b_side", "L");
    Prefs::SetFloat("btn_b_offset_x", 0.3f);
    Prefs::SetFloat("btn_b_offset_y", 0.25f);
    Prefs::SetFloat("btn_c_scale", 1.5f);
    Prefs::SetFloat(ControlLayoutManager::KEY_CONTROLLER_OPACITY, 0.4f);
    ASSERT_TRUE(OpenEditor());
    ASSERT_TRUE(editor);
    EXPECT_FLOAT_EQ(dialog->bgImg->color.a, 0.8f) << "opened away from the main menu";
    EXPECT_TRUE(editor->panel->activeSelf());
    EXPECT_EQ(editor->btnB->side, Side::LEFT);
    EXPECT_NEAR(ScreenOf(editor->btnB.get()).x, 0.3f * kW, 0.5f);
    EXPECT_NEAR(ScreenOf(editor->btnB.get()).y, 0.25f * kH, 0.5f);
    // The default places: d-pad from the left edge, A from the right one (16:9).
    EXPECT_NEAR(ScreenOf(editor->dPad.get()).x, 0.105838f * kW, 0.5f);
    // A's fraction counts from the right edge: 0.2399125 x 1920 is about 460.6, which puts A near
    // 1459.4. The d-pad's counts from the left and gives about 203.2.
    EXPECT_NEAR(ScreenOf(editor->btnA.get()).x, kW - 0.2399125f * kW, 0.5f);
    // The sizes follow each other as 1.0, 1.2, 1.5, 0.8 from index 0, so the stored 1.5 is index
    // 2.
    EXPECT_EQ(editor->btnC->currentRatioIndex, 2);
    EXPECT_EQ(Label(editor->btnC.get()), "1.5");
    EXPECT_FLOAT_EQ(editor->btnC->scaledRadius, 0.7f * 1.5f);
    EXPECT_FLOAT_EQ(editor->dPadSprite->color.a, 0.4f);
    // Three buttons: X, Y, Z and the combination buttons stay hidden.
    for (auto* hidden : {editor->btnX.get(), editor->btnY.get(), editor->btnZ.get(),
                         editor->btnC1.get(), editor->btnC2.get(), editor->btnC3.get()})
        EXPECT_FALSE(hidden->gameObject()->activeSelf()) << hidden->keyName;
    EXPECT_FALSE(dialog->layoutSelect->gameObject()->activeSelf());
    // While the layout chooser is hidden, the vibration chooser sits in the primary place.
    EXPECT_EQ(dialog->hapticSelect->gameObject()->parent(),
              dialog->hapticDropdownPrimaryLocation.get());
    EXPECT_EQ(dialog->hapticSelect->captionText->text, "Vibration: Off");
    EXPECT_EQ(dialog->styleSelect->captionText->text, "Modern");
    EXPECT_EQ(player.TextAt(dialog, "LayoutPanel/ButtonSwitchSide/Label")->text, "Switch sides");
    // Each label follows its copy.
    Step();
    Vector2 label = RectLayout::PivotScreenPosition(*editor->dPad->overlay->gameObject());
    EXPECT_NEAR(label.x, ScreenOf(editor->dPad.get()).x, 1.0f);
    EXPECT_NEAR(label.y, ScreenOf(editor->dPad.get()).y, 1.0f);
}

TEST_F(LayoutEditorTest, OpenedFromTheMainMenuTheBackgroundIsOpaque) {
    // A MainMenuScene in the scene is what makes the background opaque here; the test above has
    // none and gets 0.8.
    GameObject::Create("MainMenu")->AddComponent<MainMenuScene>();
    Prefs::SetInt(ControlLayoutManager::KEY_BUTTON_LAYOUT, 6);
    ASSERT_TRUE(OpenEditor());
    EXPECT_FLOAT_EQ(dialog->bgImg->color.a, 1.0f);
    // A stored six-button layout is shown once the choosers are set.
    EXPECT_EQ(editor->currentButtonLayout, 6);
    EXPECT_TRUE(editor->btnX->gameObject()->activeSelf());
    EXPECT_FALSE(editor->btnC1->gameObject()->activeSelf());
}

TEST_F(LayoutEditorTest, DragsStayInTheirHalfAndMirrorToTheOther) {
    ASSERT_TRUE(OpenEditor());
    ButtonDragger* pad = editor->dPad.get();
    const float r = pad->radius;
    // Opposite corners of the left drag area: the lower left of the screen, and the pixel (864,
    // 666.36), which is 0.45 x 1920 by 0.617 x 1080. Both have a negative world x.
    const Vector3 a = W(0, 0), b = W(0.45f * kW, 0.617f * kH);

    // Towards the screen centre: the centre stops at 45 % of the width (and 61.7 % of the
    // height) less the radius.
    DragBy(pad, {1500, 900});
    EXPECT_NEAR(World(pad).x, b.x - r, 1e-3);
    EXPECT_NEAR(World(pad).y, b.y - r, 1e-3);
    EXPECT_EQ(pad->currentRatioIndex, 0) << "a drag is not a tap";
    DragBy(pad, {-3000, -3000});
    EXPECT_NEAR(World(pad).x, a.x + r, 1e-3);
    EXPECT_NEAR(World(pad).y, a.y + r, 1e-3);

    // Mirrored: the right half's outer 45 %.
    const Vector2 before = World(pad);
    ASSERT_TRUE(player.Press(dialog, "LayoutPanel/ButtonSwitchSide"));
    Step();
    EXPECT_EQ(pad->side, Side::RIGHT);
    // Switching sides negates x and leaves y alone.
    EXPECT_NEAR(World(pad).x, -before.x, 1e-4);
    EXPECT_NEAR(World(pad).y, before.y, 1e-4);
    EXPECT_EQ(editor->btnA->side, Side::LEFT);
    EXPECT_LT(World(editor->btnA.get()).x, 0);
    DragBy(pad, {-3000, 3000});
    // On the right half the inner limit is the mirrored corner, -b.x, and the radius is now added,
    // since the copy lies to the right of it.
    EXPECT_NEAR(World(pad).x, -b.x + r, 1e-3);
    EXPECT_NEAR(World(pad).y, b.y - r, 1e-3);
    DragBy(pad, {3000, 0});
    // The outer limit is the right screen edge, -a.x, less the radius.
    EXPECT_NEAR(World(pad).x, -a.x - r, 1e-3);
}

TEST_F(LayoutEditorTest, TapsCycleTheSizeAndTheLabel) {
    ASSERT_TRUE(OpenEditor());
    ButtonDragger* a = editor->btnA.get();
    // Taken before the first tap, because the factors multiply the template's scale and do not
    // replace it.
    const Vector3 template_scale = a->originalScale;
    // Holds the world x of the left screen edge, a negative number; -right below is therefore the
    // right edge.
    const float right = W(0, 0).x;
    struct Step_ {
        float factor;
        const char* label;
    };
    // Four taps from the initial 1.0 go once round the cycle and end at 1.0 again.
    for (auto s :
         {Step_{1.2f, "1.2"}, Step_{1.5f, "1.5"}, Step_{0.8f, "0.8"}, Step_{1.0f, "1.0"}}) {
        Tap(a);
        EXPECT_FLOAT_EQ(a->CurrentScaleRatio(), s.factor);
        EXPECT_EQ(Label(a), s.label);
        EXPECT_FLOAT_EQ(a->gameObject()->rect().localScale.x, s.factor * template_scale.x);
        // A bigger copy has a smaller drag area.
        EXPECT_NEAR(a->rightBound, -right - a->radius * s.factor, 1e-4) << s.label;
    }
    EXPECT_EQ(a->gameObject()->rect().localScale, template_scale) << "factor 1 is the template's";

    Tap(a);
    Tap(a);
    ASSERT_FLOAT_EQ(a->CurrentScaleRatio(), 1.5f);
    // The size must be unchanged both now and for the next tap: that tap goes from 1.5 to 0.8, so
    // the longer press has not moved the cycle on unseen.
    Press(a, 0.2);
    EXPECT_FLOAT_EQ(a->CurrentScaleRatio(), 1.5f) << "a press of 0.2 s keeps the size";
    Tap(a);
    EXPECT_FLOAT_EQ(a->CurrentScaleRatio(), 0.8f);
    EXPECT_EQ(Label(a), "0.8");
}

TEST_F(LayoutEditorTest, SizeLabelUsesADecimalPointUnderACommaLocale) {
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new Comma));
    std::ostringstream stream;
    stream.imbue(std::locale());
    stream << 1.2;
    EXPECT_EQ(stream.str(), "1,2") << "the locale would write a comma";
    EXPECT_EQ(ButtonOverlay::FactorText(1.2f), "1.2");
    EXPECT_EQ(ButtonOverlay::FactorText(1.5f), "1.5");
    EXPECT_EQ(ButtonOverlay::FactorText(0.8f), "0.8");
    EXPECT_EQ(ButtonOverlay::FactorText(1.0f), "1.0");
    EXPECT_EQ(ButtonOverlay::FactorText(2.0f), "2.0");
    // The global locale belongs to the whole process, so it must be put back. The checks above are
    // EXPECTs, which do not leave the function on failure and so cannot skip this line.
    std::locale::global(previous);
}

TEST_F(LayoutEditorTest, OverlappingCopiesBlockTheConfirmation) {
    ASSERT_TRUE(OpenEditor());
    ButtonDragger *a = editor->btnA.get(), *b = editor->btnB.get(), *c = editor->btnC.get();
    EXPECT_TRUE(ConfirmEnabled());

    // A over B (not so far that B, the newer copy, takes the next touch on A).
    DragTo(a, World(b) + Vector2{-0.9f, 0});
    EXPECT_TRUE(editor->hasButtonOverlap);
    EXPECT_FALSE(ConfirmEnabled());
    EXPECT_FALSE(player.Press(dialog, "LayoutPanel/ButtonConfirm"));
    DragTo(a, World(b) + Vector2{-2.0f, 0});
    EXPECT_TRUE(ConfirmEnabled()) << "apart again";

    // Two pairs overlap; parting one of them keeps the confirmation blocked.
    DragTo(a, World(b) + Vector2{-1.0f, 0});
    DragTo(c, World(b) + Vector2{0, 1.0f});
    EXPECT_FALSE(ConfirmEnabled());
    DragTo(a, {2.5f, 0});
    EXPECT_FALSE(ConfirmEnabled()) << "C still overlaps B";
    DragTo(c, {4.5f, -1.0f});
    EXPECT_TRUE(ConfirmEnabled());

    // The test uses both copies' current radii: growing B makes a near pair overlap.
    DragTo(a, World(b) + Vector2{-1.35f, 0});
    EXPECT_TRUE(ConfirmEnabled()) << "1.35 apart: more than 0.85 x (0.7 + 0.7)";
    // Tapping B moves neither copy; only the limit grows, from 1.19 to about 1.31 here and to
    // about 1.49 with the next tap, which passes the distance of 1.35.
    Tap(b);  // 1.2: 0.85 x (0.7 + 0.84) is still less
    EXPECT_TRUE(ConfirmEnabled());
    Tap(b);  // 1.5
    EXPECT_FLOAT_EQ(b->CurrentScaleRatio(), 1.5f);
    EXPECT_FALSE(ConfirmEnabled()) << "0.85 x (0.7 + 1.05) > 1.35";
}

TEST_F(LayoutEditorTest, ConfirmStoresTheLayoutThatThePlaySceneApplies) {
    // The play controls come first so that the editor finds their layout manager when it opens.
    BuildPlayControls();
    Step();
    ASSERT_TRUE(OpenEditor());
    ASSERT_EQ(editor->controlLayoutManager.get(), layout);
    DragBy(editor->dPad.get(), {200, 100});
    Tap(editor->btnA.get());
    // The places are read before the confirmation, since the copies go away with the dialog.
    const Vector2 padAt = ScreenOf(editor->dPad.get());
    const Vector2 aAt = ScreenOf(editor->btnA.get());
    ASSERT_TRUE(player.Press(dialog, "LayoutPanel/ButtonConfirm"));
    Step();

    // The fallback of -1 lies outside the range of a fraction, so a missing key cannot pass for a
    // stored one.
    EXPECT_NEAR(Prefs::GetFloat("dpad_offset_x", -1), padAt.x / kW, 1e-4);
    EXPECT_NEAR(Prefs::GetFloat("dpad_offset_y", -1), padAt.y / kH, 1e-4);
    EXPECT_EQ(Prefs::GetString("dpad_side"), "L");
    // Fractions count from the edge of the copy's own side. For A at its default place that is
    // (1920 - 1459.4) / 1920, about 0.24.
    EXPECT_NEAR(Prefs::GetFloat("btn_a_offset_x", -1), (kW - aAt.x) / kW, 1e-4);
    EXPECT_EQ(Prefs::GetFloat("btn_a_scale"), 1.2f);
    EXPECT_EQ(Prefs::GetString("btn_a_side"), "R");
    // The copies hidden in the three-button layout are written too, at factor 1.
    for (const char* hidden : {"btn_x", "btn_y", "btn_z", "btn_c1", "btn_c2", "btn_c3"}) {
        EXPECT_TRUE(Prefs::HasKey(std::string(hidden) + "_offset_x")) << hidden;
        EXPECT_EQ(Prefs::GetFloat(std::string(hidden) + "_scale"), 1.0f) << hidden;
    }
    EXPECT_EQ(Prefs::GetInt(ControlLayoutManager::KEY_BUTTON_LAYOUT), 3);
    // Both this style and the vibration mode are expected to be 0, so the fallback is -1 to tell a
    // stored 0 from no value.
    EXPECT_EQ(Prefs::GetInt(ControlLayoutManager::KEY_CONTROLLER_STYLE, -1), 0);
    EXPECT_EQ(Prefs::GetInt(HapticTouch::KEY_VIBRATION_MODE, -1), 0);
    Step(40);
    EXPECT_EQ(screen()->GetCurrentDialog(), nullptr);
    EXPECT_EQ(FindObjectOfType<AdvancedControlEditor>(), nullptr);
    EXPECT_EQ(FindObjectOfType<AdvancedControlOverlay>(), nullptr);

    // The play scene's next layout application puts its controls where the copies were.
    layout->ApplyControllerLayout();
    Vector2 playPad = RectLayout::PivotScreenPosition(*dpad->gameObject());
    Vector2 playA = RectLayout::PivotScreenPosition(*buttons[0]->gameObject());
    EXPECT_NEAR(playPad.x, padAt.x, 0.5f);
    EXPECT_NEAR(playPad.y, padAt.y, 0.5f);
    EXPECT_NEAR(playA.x, aAt.x, 0.5f);
    EXPECT_NEAR(playA.y, aAt.y, 0.5f);
    EXPECT_FLOAT_EQ(buttons[0]->ButtonSprites().Scale(), 1.2f * layout->_bigButtonSize);

    // Opened again, the editor starts from the stored layout.
    ASSERT_TRUE(OpenEditor());
    EXPECT_NEAR(ScreenOf(editor->dPad.get()).x, padAt.x, 0.5f);
    EXPECT_FLOAT_EQ(editor->btnA->CurrentScaleRatio(), 1.2f);
}

TEST_F(LayoutEditorTest, ResetBringsBackTheDefaultLayoutAndVibrationOff) {
    ASSERT_TRUE(OpenEditor());
    ButtonDragger* pad = editor->dPad.get();
    // The home position is kept from before the edits. The side switch, the tap on A and the two
    // vibration presses are what the reset has to undo.
    const Vector3 home = pad->originalPosition;
    ASSERT_TRUE(player.Press(dialog, "LayoutPanel/ButtonSwitchSide"));
    Tap(editor->btnA.get());
    ASSERT_TRUE(player.Press(dialog, "LayoutPanel/HapticLocation/HapticSelect"));  // weak
    ASSERT_TRUE(player.Press(dialog, "LayoutPanel/HapticLocation/HapticSelect"));  // strong
    EXPECT_EQ(dialog->hapticSelect->captionText->text, "Vibration: Strong");

    // No: nothing changes, the copies come back.
    ASSERT_TRUE(player.Press(dialog, "LayoutPanel/ButtonReset"));
    Step();
    auto* question = player.Top<Dialog2Buttons>();
    ASSERT_TRUE(question);
    EXPECT_TRUE(dialog->gameObject()->activeSelf());
    // The dialog object stays active behind the question, so the copies' pictures, labels and
    // dragging are each switched off and must each come back after the answer.
    EXPECT_FALSE(editor->dPadSprite->enabled());
    EXPECT_FALSE(editor->btnA->overlay->text->enabled());
    EXPECT_FALSE(pad->IsDraggable);
    EXPECT_TRUE(dialog->overlayImg->gameObject()->activeSelf());
    EXPECT_FALSE(player.Press(dialog, "LayoutPanel/ButtonConfirm")) << "the dialog waits behind";
    ASSERT_TRUE(player.Press(question, "ButtonNegative"));
    Step(40);
    EXPECT_TRUE(editor->dPadSprite->enabled());
    EXPECT_TRUE(pad->IsDraggable);
    EXPECT_FALSE(dialog->overlayImg->gameObject()->activeSelf());
    // The switched side survives the refusal.
    EXPECT_EQ(pad->side, Side::RIGHT);

    // Yes: default places and sizes, and vibration off stored at once.
    ASSERT_TRUE(player.Press(dialog, "LayoutPanel/ButtonReset"));
    Step();
    ASSERT_TRUE(player.Press(player.Top<Dialog2Buttons>(), "ButtonPositive"));
    Step(40);
    EXPECT_EQ(pad->side, Side::LEFT);
    EXPECT_NEAR(World(pad).x, home.x, 1e-4);
    EXPECT_NEAR(World(pad).y, home.y, 1e-4);
    EXPECT_FLOAT_EQ(editor->btnA->CurrentScaleRatio(), 1.0f);
    EXPECT_EQ(Label(editor->btnA.get()), "1.0");
    EXPECT_TRUE(editor->btnASprite->enabled());
    // The reset treats the settings differently: vibration off is written and takes effect at
    // once, while sides, places and sizes change on the copies and wait for the confirmation.
    EXPECT_EQ(Prefs::GetInt(HapticTouch::KEY_VIBRATION_MODE, -1), HapticTouch::OFF);
    EXPECT_EQ(HapticTouch::mode, HapticTouch::OFF);
    EXPECT_FALSE(Prefs::HasKey("dpad_side")) << "places are stored only by a confirmation";

    ASSERT_TRUE(player.Press(dialog, "LayoutPanel/ButtonConfirm"));
    Step();
    EXPECT_EQ(Prefs::GetString("dpad_side"), "L");
    for (const char* key : {"btn_a", "btn_b", "btn_c", "btn_x", "btn_c3"}) {
        EXPECT_EQ(Prefs::GetString(std::string(key) + "_side"), "R") << key;
        EXPECT_EQ(Prefs::GetFloat(std::string(key) + "_scale"), 1.0f) << key;
    }
    EXPECT_EQ(Prefs::GetInt(HapticTouch::KEY_VIBRATION_MODE, -1), HapticTouch::OFF);
}

TEST_F(LayoutEditorTest, ClosingOrBackingOutStoresNothingButKeepsTheChosenVibration) {
    for (const char* how : {"close button", "back key"}) {
        ASSERT_TRUE(OpenEditor()) << how;
        DragBy(editor->dPad.get(), {150, 50});
        Tap(editor->btnB.get());
        ASSERT_TRUE(player.Press(dialog, "LayoutPanel/ButtonSwitchSide"));
        // Two presses go from off to weak to strong. The second pass expects the same, so it
        // relies on the chooser starting at off again although the first pass left the mode at
        // strong.
        ASSERT_TRUE(player.Press(dialog, "LayoutPanel/HapticLocation/HapticSelect"));
        ASSERT_TRUE(player.Press(dialog, "LayoutPanel/HapticLocation/HapticSelect"));
        if (std::string(how) == "back key")
            player.Back();
        else
            ASSERT_TRUE(player.Press(dialog, "LayoutPanel/ButtonClose"));
        Step(40);
        EXPECT_EQ(screen()->GetCurrentDialog(), nullptr) << how;
        EXPECT_EQ(FindObjectOfType<AdvancedControlEditor>(), nullptr) << how;
        EXPECT_EQ(FindObjectOfType<AdvancedControlOverlay>(), nullptr) << how;
        // The vibration key is among those searched, so the empty list also shows that the chosen
        // strength was not stored; it lives on in HapticTouch::mode alone.
        EXPECT_EQ(StoredLayoutKeys(), std::vector<std::string>{}) << how;
        EXPECT_EQ(HapticTouch::mode, HapticTouch::STRONG) << how << ": in effect for the run";
    }
}

TEST_F(LayoutEditorTest, EachPressVibratesOnceAtTheChosenStrength) {
    ASSERT_TRUE(OpenEditor());
    ButtonDragger* pad = editor->dPad.get();
    struct Case {
        int clicks;  // on the vibration chooser, from its current value
        int64_t ms;  // 0: no pulse
    };
    // The clicks add up over the passes: none leaves vibration off, one gives weak with 10 ms, one
    // more gives strong with 20 ms.
    for (auto c : {Case{0, 0}, Case{1, 10}, Case{1, 20}}) {
        for (int i = 0; i < c.clicks; ++i)
            ASSERT_TRUE(player.Press(dialog, "LayoutPanel/HapticLocation/HapticSelect"));
        // Cleared after the chooser was pressed, so that the count covers just the drag and the
        // tap below.
        Haptics::ClearRequests();
        DragBy(pad, {30, 0});  // a press held while dragging
        Press(pad, 0.05);      // and a tap
        if (c.ms == 0) {
            EXPECT_TRUE(Haptics::requests().empty());
            continue;
        }
        ASSERT_EQ(Haptics::requests().size(), 2u) << "one pulse per press";
        for (auto& r : Haptics::requests()) {
            EXPECT_EQ(r.durationMs(), c.ms);
            EXPECT_EQ(r.amplitude(), -1);
        }
    }
    EXPECT_FALSE(Prefs::HasKey(HapticTouch::KEY_VIBRATION_MODE)) << "chosen, not stored";
}

TEST_F(LayoutEditorTest, OpacityPanelPreviewsAndStoresOnItsOwnConfirmation) {
    Prefs::SetFloat(ControlLayoutManager::KEY_CONTROLLER_OPACITY, 0.4f);
    ASSERT_TRUE(OpenEditor());
    ASSERT_TRUE(player.Press(dialog, "LayoutPanel/ButtonOpacity"));
    EXPECT_TRUE(dialog->opacityEditorUI->activeSelf());
    EXPECT_FALSE(dialog->controlLayoutEditorUI->activeSelf());
    // The slider works in percent: the stored 0.4 shows as 40, and 70 gives the copies an alpha of
    // 0.7.
    EXPECT_FLOAT_EQ(dialog->opacitySlider->value(), 40);
    dialog->opacitySlider->SetValue(70);
    EXPECT_FLOAT_EQ(editor->btnBSprite->color.a, 0.7f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(ControlLayoutManager::KEY_CONTROLLER_OPACITY), 0.4f);

    ASSERT_TRUE(player.Press(dialog, "OpacityPanel/ButtonResetOpacity"));
    Step();
    ASSERT_TRUE(player.Press(player.Top<Dialog2Buttons>(), "ButtonPositive"));
    Step(40);
    // The reset moves the slider to 100 and the preview to full alpha, while the stored 0.4 stays.
    EXPECT_FLOAT_EQ(dialog->opacitySlider->value(), 100);
    EXPECT_FLOAT_EQ(editor->btnBSprite->color.a, 1.0f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(ControlLayoutManager::KEY_CONTROLLER_OPACITY), 0.4f)
        << "a reset is stored only by the opacity confirmation";

    // A value other than the reset's 100 shows that the confirmation stores what the slider holds
    // now: 60 becomes 0.6. It also leads back to the layout panel.
    dialog->opacitySlider->SetValue(60);
    ASSERT_TRUE(player.Press(dialog, "OpacityPanel/ButtonConfirmOpacity"));
    EXPECT_FLOAT_EQ(Prefs::GetFloat(ControlLayoutManager::KEY_CONTROLLER_OPACITY), 0.6f);
    EXPECT_TRUE(dialog->controlLayoutEditorUI->activeSelf());
    EXPECT_FALSE(dialog->opacityEditorUI->activeSelf());
}

}  // namespace
