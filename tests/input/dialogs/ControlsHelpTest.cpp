/*
 * Drives the help page, the choice of dialog by input mode, the button-swap window and the older
 * layout item through presses and direct calls, then reads back labels, stored preferences and
 * positions. Dialogs lie on a stack, so a test goes back and runs some frames before it looks at
 * the stack again. Input mode and preferences are global state, set before the dialog or call that
 * depends on them.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/io/Prefs.h"
#include "engine/ui/Toggle.h"
#include "framework/GameSettings.h"
#include "input/ButtonSettingGroup.h"
#include "input/ControlLayoutManager.h"
#include "input/CustomControlItem.h"
#include "input/DialogAdvancedControlSettings.h"
#include "input/DialogControllerMapping.h"
#include "input/DialogControls.h"
#include "input/DialogControlsHandheld.h"
#include "input/SettingsWindow.h"
#include "tests/input/dialogs/ControlsDialogFixture.h"

using namespace engine;

namespace {

class ControlsHelpTest : public controls_test::ControlsDialogTest {};

TEST_F(ControlsHelpTest, HelpPageShowsThreeButtonsAndLeadsOnToEachDialog) {
    // Six is stored first so that the three-button picture expected below cannot come from the
    // stored value.
    Prefs::SetInt(ControlLayoutManager::KEY_BUTTON_LAYOUT, 6);
    auto* help = Open<DialogControls>(scenes::ControlsTemplates::Controls());
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->mIsUIReady);
    EXPECT_TRUE(help->layout3->activeSelf()) << "whatever layout is stored";
    EXPECT_FALSE(help->layout6->activeSelf());

    // The d-pad button does nothing; its lock, which has nothing to say, is not shown.
    ASSERT_TRUE(player.Press(help, "DPad"));
    EXPECT_FALSE(help->gameObject()->Find("LockDPad")->activeSelf());
    EXPECT_EQ(player.Top<DialogControls>(), help);
    EXPECT_FALSE(Prefs::HasKey("dpad_side"));

    struct Case {
        const char* button;
        const char* opens;
    };
    // The passes share one help page, so each must end with that page on top, or the next press
    // would go to a covered dialog.
    for (auto c : {Case{"ButtonCustomize", "DialogAdvancedControlSettings"},
                   Case{"ButtonInstruction", "DialogCustomizeControlInstruction"},
                   Case{"ButtonHandheld", "DialogControlsHandheld"}}) {
        ASSERT_TRUE(player.Press(help, c.button)) << c.button;
        Step();
        BaseGameDialog* top = screen()->GetCurrentDialog();
        ASSERT_TRUE(top) << c.button;
        EXPECT_EQ(top->name(), c.opens);
        EXPECT_EQ(screen()->OpenDialogs().front(), help) << "the help stays underneath";
        // The cast gives null for the two other dialogs, so these checks run for the instruction
        // dialog alone. It too shows three buttons although six is stored.
        if (auto* guide = dynamic_cast<DialogCustomizeControlInstruction*>(top)) {
            EXPECT_TRUE(guide->layout_3->activeSelf());
            EXPECT_FALSE(guide->layout_6->activeSelf());
            EXPECT_FALSE(guide->layout_Combo->activeSelf());
        }
        player.Back();
        Step(40);
        EXPECT_EQ(screen()->GetCurrentDialog(), help) << c.button;
    }
    player.Back();
    Step(40);
    EXPECT_EQ(screen()->GetCurrentDialog(), nullptr);
}

TEST_F(ControlsHelpTest, ControlsButtonsOpenByTheInputMode) {
    const auto touchHelp = scenes::ControlsTemplates::Controls();
    const auto mapping = scenes::ControlsTemplates::ControllerMapping();
    GameInputController::currentInputMode = InputMode::TOUCH;
    EXPECT_TRUE(dynamic_cast<DialogControls*>(OpenControlsDialogForInputMode(touchHelp, mapping)));
    player.Back();
    Step(40);
    GameInputController::currentInputMode = InputMode::HANDHELD;
    EXPECT_TRUE(
        dynamic_cast<DialogControllerMapping*>(OpenControlsDialogForInputMode(touchHelp, mapping)));
}

TEST_F(ControlsHelpTest, ButtonSwapWindowSwapsTheSecondMapAndSavesItOnClose) {
    auto* canvas = screen()->gameObject();
    GameObject* windowObj = Instantiate(scenes::ControlsTemplates::SettingsWindow(), canvas);
    ASSERT_TRUE(player.Press(windowObj->GetComponent<SettingsWindow>(), "ButtonControlSetting"));
    Step();
    auto* swap = windowObj->GetComponentInChildren<ControlSettingsWindow>();
    ASSERT_TRUE(swap);
    ASSERT_EQ(swap->gameObject()->parent(), windowObj);
    auto label = [&](const std::string& row) {
        return player.TextAt(swap, "Group/" + row + "/Label")->text;
    };
    auto toggle = [&](const std::string& row) {
        return player.Find(swap, "Group/" + row)->GetComponent<Toggle>();
    };
    EXPECT_EQ(label("Row_A"), "Jump");
    EXPECT_EQ(label("Row_B"), "Attack");
    EXPECT_EQ(label("Row_X"), "Skill");
    EXPECT_EQ(label("Row_Y"), "");

    // Ticking a row and unticking it forgets it.
    toggle("Row_Y")->SetIsOn(true);
    // Had the untick left Y pending, the tick on A below would complete a pair and swap Y with A.
    toggle("Row_Y")->SetIsOn(false);
    // A then B swaps their functions and clears both ticks.
    toggle("Row_A")->SetIsOn(true);
    toggle("Row_B")->SetIsOn(true);
    EXPECT_EQ(label("Row_A"), "Attack");
    EXPECT_EQ(label("Row_B"), "Jump");
    EXPECT_FALSE(toggle("Row_A")->isOn());
    EXPECT_FALSE(toggle("Row_B")->isOn());
    EXPECT_EQ(label("Row_Y"), "") << "the forgotten row took no part";
    // X then the right trigger: X gets the rewind key (no label), the trigger "Skill".
    toggle("Row_X")->SetIsOn(true);
    toggle("Row_RightTrigger")->SetIsOn(true);
    EXPECT_EQ(label("Row_X"), "");
    EXPECT_EQ(label("Row_RightTrigger"), "Skill");

    ASSERT_TRUE(player.Press(swap, "ButtonClose"));
    Step();
    EXPECT_EQ(windowObj->GetComponentInChildren<ControlSettingsWindow>(), nullptr);
    // The numbers moved with the labels. A and B began as 2 (Jump) and 1 (Attack) and now hold 1
    // and 2; X began as 0 (Skill) and the right trigger as 12, and these have changed places as
    // well. Y keeps its 6.
    EXPECT_EQ(Prefs::GetString(GameSettings::GameSettingKey),
              "{\"A\":1,\"B\":2,\"X\":12,\"Y\":6,\"RightTrigger\":0,\"RightBumper\":16,"
              "\"LeftBumper\":16,\"LeftTrigger\":16}");
}

TEST_F(ControlsHelpTest, OlderLayoutItemKeepsItsPlaceAsRatios) {
    GameObject* area = GameObject::Create("Area", screen()->gameObject());
    area->rect().sizeDelta = {800, 400};
    GameObject* item = GameObject::Create("Item", area);
    auto* control = item->AddComponent<CustomControlItem>();
    // Offsets count from the centre of the area: x gives (400 - 100) / 800 = 0.375 and y gives
    // (200 + 50) / 400 = 0.625.
    item->rect().anchoredPosition = {-100, 50};
    const float inf = std::numeric_limits<float>::infinity();
    // An infinite ratio leaves the item where it is and takes its present place as the default
    // ratio.
    control->InitPosition(inf, inf);
    EXPECT_EQ(item->rect().anchoredPosition, (Vector2{-100, 50})) << "not moved";
    EXPECT_FLOAT_EQ(control->GetDefaultRatio().x, 0.375f);
    EXPECT_FLOAT_EQ(control->GetDefaultRatio().y, 0.625f);

    // 0.25 x 800 - 400 = -200 from the centre, and 0.5 x 400 - 200 = 0.
    control->InitPosition(0.25f, 0.5f);
    EXPECT_EQ(item->rect().anchoredPosition, (Vector2{-200, 0}));
    control->anchor = CustomControlItem::ItemAnchor::BottomRight;
    // Anchored at the right edge, the same ratio runs leftwards: 400 - 0.25 x 800 = 200.
    // CalculateRatio goes the other way, (400 - 200) / 800 = 0.25, so a ratio survives the round
    // trip.
    control->InitPosition(0.25f, 0.5f);
    EXPECT_EQ(item->rect().anchoredPosition, (Vector2{200, 0}));
    EXPECT_FLOAT_EQ(control->CalculateRatio().x, 0.25f);
}

}  // namespace
