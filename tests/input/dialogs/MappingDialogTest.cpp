/*
 * Tests the dialog that assigns pad buttons to game functions, with a simulated gamepad. Pressing
 * a bind button opens a prompt; half a second later capture starts and the next pad button goes
 * into the chosen slot, trading places with the slot that held it. The edits change the live table
 * in ActiveController at once, which Names reads, while the file is written only by a valid
 * confirmation. Closing the dialog instead brings back the stored or packaged table. Capture also
 * turns the UI's pad input off, so several tests check that it is on again however the prompt
 * ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/UIActions.h"
#include "engine/io/Files.h"
#include "engine/ui/Button.h"
#include "framework/Dialog2Buttons.h"
#include "framework/DialogConfirmation.h"
#include "input/ActiveController.h"
#include "input/DialogButtonRecognition.h"
#include "input/DialogControllerButtonSelection.h"
#include "input/DialogControllerMapping.h"
#include "input/DialogControlsHandheld.h"
#include "tests/input/dialogs/ControlsDialogFixture.h"

using namespace engine;
using GB = engine::GamepadButton;

namespace {

// Starts each test with one connected pad and the input mode already on HANDHELD. The helpers read
// a binding from three places: Names from the live table, Shown from the dialog's labels and
// StoredFile from the saved file.
class MappingDialogTest : public controls_test::ControlsDialogTest {
protected:
    void SetUp() override {
        ControlsDialogTest::SetUp();
        // The pad is added before the input controller is enabled, with a frame after each step,
        // and the mode is asserted because the tests depend on the pad being in use.
        pad = InputSystem::AddGamepad("Gamepad");
        Step();
        input->SetEnabled(true);  // the main menu runs the pad-state manager
        Step();
        ASSERT_EQ(GameInputController::currentInputMode, InputMode::HANDHELD);
    }

    DialogControllerMapping* OpenMapping(bool secondColumn = false) {
        engine::Prefab tpl = scenes::ControlsTemplates::ControllerMapping();
        if (secondColumn) {
            // The old build function is copied out first: the new one replaces tpl.build, so
            // calling it through tpl would make it call itself. Setting the flag during the build
            // puts it in place on the object the template builds.
            auto build = tpl.build;
            tpl.build = [build](GameObject& root) {
                build(root);
                root.GetComponent<DialogControllerMapping>()->useSecondaryButtonMap = true;
            };
        }
        auto* d = Open<DialogControllerMapping>(tpl);
        Step();
        return d;
    }
    // Returns the primary and secondary names joined by a comma, such as "X,NONE", or "missing" if
    // the table has no such code.
    std::string Names(const std::string& code) {
        auto* names = ActiveController::FindMapping(code);
        if (!names) return "missing";
        std::string out;
        for (auto& n : *names) out += (out.empty() ? "" : ",") + n;
        return out;
    }
    std::string Shown(DialogControllerMapping* d, const std::string& code, const char* slot) {
        auto* t = player.TextAt(d, "Row_" + code + "/" + slot + "/Label");
        return t ? t->text : "missing";
    }
    // Presses a bind button, waits until capture starts and presses `button` on the pad.
    void Bind(DialogControllerMapping* d, const std::string& path, GB button) {
        ASSERT_TRUE(player.Press(d, path));
        Step();
        // 0.6 s is just past the half second after which capture starts; a button pressed and
        // released earlier would be ignored.
        Advance(0.6);
        InputSystem::PressButton(button, pad);
        Step(2);
        // Let go at the end, since a button still held when the next capture starts would be taken
        // as its answer.
        InputSystem::ReleaseButton(button, pad);
        Step();
    }
    // Gives an empty string when there is no file, so a missing file fails a comparison instead of
    // stopping the test.
    std::string StoredFile() {
        auto text = Files::ReadText(ActiveController::savedMappingFile());
        return text ? *text : "";
    }

    Gamepad* pad = nullptr;
};

TEST_F(MappingDialogTest, OpensWithTheTableAndItsColours) {
    // FindMapping hands out the live entry, so these edits are in the table before the dialog
    // opens and draws it. Together with A's "X,NONE" they cover the bound, half-bound and unbound
    // cases.
    ActiveController::FindMapping("BTN_C")->assign({"NONE", "NONE"});
    ActiveController::FindMapping("BTN_B")->assign({"NONE", "R1"});
    auto* d = OpenMapping(true);
    ASSERT_TRUE(d);
    EXPECT_TRUE(ActiveController::isInMappingMode);
    EXPECT_FALSE(d->CanBeClosedIndirectly());
    EXPECT_EQ(Shown(d, "BTN_A", "Primary"), "X");
    EXPECT_EQ(Shown(d, "BTN_A", "Secondary"), "NONE");
    struct Case {
        const char* code;
        Color primary, secondary;
    };
    // A slot with a name is yellow. A NONE slot is grey while the row's other slot is bound, and
    // red when both are NONE, as in C's row.
    const Color red = DialogControllerMapping::kUnboundColor;
    const Color grey = DialogControllerMapping::kNoneColor;
    const Color yellow = DialogControllerMapping::kBoundColor;
    for (auto c :
         {Case{"BTN_A", yellow, grey}, Case{"BTN_B", grey, yellow}, Case{"BTN_C", red, red}}) {
        EXPECT_EQ(player.TextAt(d, std::string("Row_") + c.code + "/Primary/Label")->color,
                  c.primary)
            << c.code;
        EXPECT_EQ(player.TextAt(d, std::string("Row_") + c.code + "/Secondary/Label")->color,
                  c.secondary)
            << c.code;
    }
    EXPECT_EQ(yellow, (Color{1, 0.92156863f, 0.015686275f, 1}));
    // The six-button rows are hidden at every opening; the rest stay.
    for (const char* hidden : {"Row_BTN_X", "Row_BTN_Y", "Row_BTN_Z"})
        EXPECT_FALSE(player.Find(d, hidden)->activeSelf()) << hidden;
    EXPECT_TRUE(player.Find(d, "Row_BTN_REWIND")->activeSelf());
}

TEST_F(MappingDialogTest, RemappingSwapsAButtonInUseAndConfirmStoresAndApplies) {
    auto* d = OpenMapping();
    ASSERT_TRUE(player.Press(d, "Row_BTN_A/Primary"));
    Step();
    auto* prompt = player.Top<DialogButtonRecognition>();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->txtTitle->text,
              "Press the button to use for\n<color=yellow>\"Button A\"</color>");
    EXPECT_FALSE(UIActions::asset().enabled()) << "the UI no longer reacts to the pad";
    EXPECT_TRUE(input->isKeyBindingEnabled);

    Advance(0.6);
    // A holds X and B holds B. Giving B to A sends A's old X to the slot that held B, so no name
    // is lost or doubled.
    InputSystem::PressButton(GB::East, pad);  // B, which BTN_B holds
    Step(2);
    InputSystem::ReleaseButton(GB::East, pad);
    Step();
    EXPECT_EQ(Names("BTN_A"), "B,NONE");
    EXPECT_EQ(Names("BTN_B"), "X,NONE") << "the old name moves to the slot that held B";
    EXPECT_EQ(Shown(d, "BTN_A", "Primary"), "B");
    EXPECT_EQ(Shown(d, "BTN_B", "Primary"), "X");
    EXPECT_EQ(player.Top<DialogControllerMapping>(), d) << "the prompt closed";
    EXPECT_FALSE(input->isKeyBindingEnabled);
    EXPECT_TRUE(UIActions::asset().enabled());
    EXPECT_FALSE(Files::IsFile(ActiveController::savedMappingFile())) << "nothing written yet";

    // Binding a slot to the name it holds changes nothing.
    Bind(d, "Row_BTN_A/Primary", GB::East);
    EXPECT_EQ(Names("BTN_A"), "B,NONE");
    EXPECT_EQ(Names("BTN_B"), "X,NONE");

    ASSERT_TRUE(player.Press(d, "ButtonConfirm"));
    Step();
    EXPECT_EQ(StoredFile(),
              "{\"BTN_A\":\"B,NONE\",\"BTN_B\":\"X,NONE\",\"BTN_C\":\"A,NONE\",\"BTN_START\":"
              "\"Y,NONE\",\"BTN_X\":\"L1,NONE\",\"BTN_Y\":\"R1,NONE\",\"BTN_Z\":\"L2,NONE\","
              "\"BTN_REWIND\":\"R2,NONE\"}");
    // The applied table reads the other way round from the file: each pad button names its
    // function, so pad B now carries BTN_A and pad X carries BTN_B.
    EXPECT_EQ(GameInputController::CONTROLLER_B_ACTION, static_cast<int>(BUTTON::BTN_A));
    EXPECT_EQ(GameInputController::CONTROLLER_X_ACTION, static_cast<int>(BUTTON::BTN_B));
    EXPECT_EQ(screen()->GetCurrentDialog(), nullptr);
    // The dialog has left the stack one frame after the confirmation, but mapping mode is checked
    // only after these further frames.
    Step(40);
    EXPECT_FALSE(ActiveController::isInMappingMode);
}

TEST_F(MappingDialogTest, CaptureStartsHalfASecondAfterThePrompt) {
    auto* d = OpenMapping();
    // The pad button that chose the bind button is still down when the prompt opens.
    InputSystem::PressButton(GB::South, pad);
    Step();
    ASSERT_TRUE(player.Press(d, "Row_BTN_B/Primary"));
    Step();
    // The button is down for the first 0.3 s and up for the next 0.3 s, so nothing is held when
    // capture starts at 0.5 s and the prompt keeps waiting.
    Advance(0.3);
    InputSystem::ReleaseButton(GB::South, pad);
    Step();
    Advance(0.3);
    EXPECT_EQ(Names("BTN_B"), "B,NONE") << "released before the capture started";
    ASSERT_TRUE(player.Top<DialogButtonRecognition>());

    // The next press counts: A, held by BTN_C, swaps with BTN_B's B.
    InputSystem::PressButton(GB::South, pad);
    Step(2);
    InputSystem::ReleaseButton(GB::South, pad);
    Step();
    EXPECT_EQ(Names("BTN_B"), "A,NONE");
    EXPECT_EQ(Names("BTN_C"), "B,NONE");

    // Held past the half second, the confirming press itself is captured.
    InputSystem::PressButton(GB::West, pad);  // X, held by BTN_A
    Step();
    ASSERT_TRUE(player.Press(d, "Row_BTN_START/Primary"));
    Step();
    // At 0.4 s the held X is not yet taken; 0.2 s later the half second has passed and it counts
    // as the answer. START receives X, and its old Y goes to A.
    Advance(0.4);
    EXPECT_EQ(Names("BTN_START"), "Y,NONE");
    Advance(0.2);
    EXPECT_EQ(Names("BTN_START"), "X,NONE");
    EXPECT_EQ(Names("BTN_A"), "Y,NONE");
    InputSystem::ReleaseButton(GB::West, pad);
    Step();
}

TEST_F(MappingDialogTest, BackKeyOnThePromptEndsTheCaptureWithoutBinding) {
    auto* d = OpenMapping();
    ASSERT_TRUE(player.Press(d, "Row_BTN_A/Primary"));
    Step();
    Advance(0.2);
    player.Back();
    EXPECT_EQ(player.Top<DialogControllerMapping>(), d) << "only the prompt closed";
    EXPECT_FALSE(input->isKeyBindingEnabled);
    EXPECT_TRUE(UIActions::asset().enabled());
    // Waits beyond the moment when capture would have started, so a start left pending by the
    // closed prompt would show up as a binding of B.
    Advance(0.6);
    InputSystem::PressButton(GB::East, pad);
    Step(2);
    InputSystem::ReleaseButton(GB::East, pad);
    Step();
    EXPECT_EQ(Names("BTN_A"), "X,NONE");
    EXPECT_EQ(Names("BTN_B"), "B,NONE");
    EXPECT_TRUE(d->IsForeground());
    EXPECT_TRUE(player.Find(d, "ButtonConfirm")->GetComponent<Button>()->interactable());
}

TEST_F(MappingDialogTest, ACaptureThatCannotFinishLeavesCaptureMode) {
    // The prompt cannot open: nothing would start the capture, so none is left waiting.
    auto* d = OpenMapping();
    // An empty template makes the prompt fail to open. The dialog must then undo what it prepared
    // for capture, or the pad would stay cut off from the UI.
    d->buttonRecognitionTemplate = {};
    ASSERT_TRUE(player.Press(d, "Row_BTN_A/Primary"));
    Step();
    EXPECT_EQ(player.Top<DialogControllerMapping>(), d);
    EXPECT_FALSE(input->isKeyBindingEnabled);
    EXPECT_TRUE(input->isEnableUpdate);
    EXPECT_TRUE(UIActions::asset().enabled());

    // Every dialog closed at once while the prompt waits (no back key, so no close action).
    d->buttonRecognitionTemplate = scenes::ControlsTemplates::ButtonRecognition();
    ASSERT_TRUE(player.Press(d, "Row_BTN_A/Primary"));
    Step();
    ASSERT_TRUE(player.Top<DialogButtonRecognition>());
    // Closes the prompt together with the mapping dialog below it, so capture has to end without
    // the back key's path and without a dialog to return to.
    screen()->CloseAllDialog(std::string());
    Step(40);
    EXPECT_EQ(screen()->GetCurrentDialog(), nullptr);
    EXPECT_FALSE(input->isKeyBindingEnabled);
    EXPECT_TRUE(UIActions::asset().enabled());
}

TEST_F(MappingDialogTest, RequiredFunctionsNeedAButtonBeforeSaving) {
    auto* d = OpenMapping(true);
    // START's only button goes to A's empty second slot: START is left with none.
    Bind(d, "Row_BTN_A/Secondary", GB::North);
    EXPECT_EQ(Names("BTN_A"), "X,Y");
    EXPECT_EQ(Names("BTN_START"), "NONE,NONE");
    EXPECT_FALSE(d->ValidateBindingSetting());

    ASSERT_TRUE(player.Press(d, "ButtonConfirm"));
    Step();
    auto* error = player.Top<DialogConfirmation>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->txtTitle->text, "Mapping incomplete");
    EXPECT_EQ(error->txtContent->alignment, TextAnchor::UpperCenter);
    // The refused confirmation writes nothing, and the edits stay in the live table for the player
    // to go on with.
    EXPECT_FALSE(Files::IsFile(ActiveController::savedMappingFile()));
    ASSERT_TRUE(player.Press(error, "ButtonOK"));
    Step(40);
    EXPECT_EQ(player.Top<DialogControllerMapping>(), d) << "the dialog stays with its edits";
    EXPECT_EQ(Names("BTN_START"), "NONE,NONE");

    // X, Y and Z may stay unbound.
    Bind(d, "Row_BTN_START/Primary", GB::North);  // Y back from A's second slot
    ActiveController::FindMapping("BTN_Z")->assign({"NONE", "NONE"});
    EXPECT_TRUE(d->ValidateBindingSetting());
    // The rewind function, unlike Z, is required, so the same table now fails with this one row
    // emptied.
    ActiveController::FindMapping("BTN_REWIND")->assign({"NONE", "NONE"});
    EXPECT_FALSE(d->ValidateBindingSetting());
}

TEST_F(MappingDialogTest, WithTheSecondColumnHiddenOnlyPrimariesAreDuplicates) {
    // R2 now stands twice, as B's hidden second name and as the first name of REWIND.
    ActiveController::FindMapping("BTN_B")->assign({"B", "R2"});
    auto* d = OpenMapping();
    EXPECT_FALSE(player.Find(d, "Row_BTN_A/Secondary")->activeSelf());
    Bind(d, "Row_BTN_A/Primary", GB::RightTrigger);
    EXPECT_EQ(Names("BTN_A"), "R2,NONE");
    EXPECT_EQ(Names("BTN_B"), "B,R2") << "a secondary name is not a duplicate here";
    // The swap partner is REWIND, whose R2 is a primary name, so it receives A's old X. B keeps
    // its R2 unseen.
    EXPECT_EQ(Names("BTN_REWIND"), "X,NONE");
}

TEST_F(MappingDialogTest, ClosingRevertsUnsavedChanges) {
    for (const char* how : {"close button", "back key"}) {
        // The dialog is opened afresh in each pass. The second pass can start from A on X only
        // because the first one took its change back.
        auto* d = OpenMapping();
        Bind(d, "Row_BTN_A/Primary", GB::East);
        ASSERT_EQ(Names("BTN_A"), "B,NONE") << how;
        if (std::string(how) == "back key")
            player.Back();
        else
            ASSERT_TRUE(player.Press(d, "ButtonClose"));
        Step(40);
        EXPECT_EQ(screen()->GetCurrentDialog(), nullptr) << how;
        EXPECT_EQ(Names("BTN_A"), "X,NONE") << how;
        EXPECT_EQ(Names("BTN_B"), "B,NONE") << how;
    }
}

TEST_F(MappingDialogTest, ResetShowsThePackagedTableUntilConfirmed) {
    // A stored table of the player's.
    auto* d = OpenMapping();
    // Makes the stored table differ from the packaged one in A, so the checks below can tell which
    // of the two came back.
    Bind(d, "Row_BTN_A/Primary", GB::East);
    ASSERT_TRUE(player.Press(d, "ButtonConfirm"));
    Step(40);
    const std::string stored = StoredFile();
    ASSERT_NE(stored.find("\"BTN_A\":\"B,NONE\""), std::string::npos);

    // Reset, then close: the stored table comes back.
    d = OpenMapping();
    ASSERT_TRUE(player.Press(d, "ButtonReset"));
    Step();
    auto* question = player.Top<Dialog2Buttons>();
    ASSERT_TRUE(question);
    EXPECT_TRUE(d->gameObject()->activeSelf()) << "the question keeps the dialog visible";
    EXPECT_FALSE(question->btnClose->activeSelf());
    // With no close button and no back key, the question can end only by one of its two answers.
    EXPECT_FALSE(question->CanBeClosedByPhysicalBackBtn());
    EXPECT_FALSE(player.Find(d, "ButtonConfirm")->GetComponent<Button>()->interactable());
    ASSERT_TRUE(player.Press(question, "ButtonPositive"));
    Step();
    // The packaged table is live and on show now, but the file still holds B for A, and closing
    // loads that again.
    EXPECT_EQ(Names("BTN_A"), "X,NONE");
    EXPECT_EQ(Shown(d, "BTN_A", "Primary"), "X");
    EXPECT_TRUE(player.Find(d, "ButtonConfirm")->GetComponent<Button>()->interactable());
    ASSERT_TRUE(player.Press(d, "ButtonClose"));
    Step(40);
    EXPECT_EQ(Names("BTN_A"), "B,NONE");
    EXPECT_EQ(StoredFile(), stored);

    // Answering no keeps the edits; reset, then confirm stores the packaged table.
    d = OpenMapping();
    ASSERT_TRUE(player.Press(d, "ButtonReset"));
    Step();
    ASSERT_TRUE(player.Press(player.Top<Dialog2Buttons>(), "ButtonNegative"));
    Step(40);
    // A is on B because the dialog opened with the stored table, and the refused reset has left it
    // so.
    EXPECT_EQ(Names("BTN_A"), "B,NONE");
    EXPECT_TRUE(player.Find(d, "ButtonReset")->GetComponent<Button>()->interactable());
    ASSERT_TRUE(player.Press(d, "ButtonReset"));
    Step();
    ASSERT_TRUE(player.Press(player.Top<Dialog2Buttons>(), "ButtonPositive"));
    Step(40);
    ASSERT_TRUE(player.Press(d, "ButtonConfirm"));
    Step(40);
    EXPECT_NE(StoredFile().find("\"BTN_A\":\"X,NONE\""), std::string::npos);
}

TEST_F(MappingDialogTest, PickerBindsByNameAndTheControllerHelpLeadsToTheDialog) {
    // The controller help page: its second row only for six buttons, its button opens the
    // remapping dialog.
    auto* help = Open<DialogControlsHandheld>(scenes::ControlsTemplates::ControlsHandheld());
    ASSERT_TRUE(help);
    EXPECT_FALSE(help->secondLine->activeSelf());
    // The layout is set directly on the open page, which shows or hides its second row at once and
    // in both directions.
    help->SetButtonLayout(6);
    EXPECT_TRUE(help->secondLine->activeSelf());
    help->SetButtonLayout(3);
    EXPECT_FALSE(help->secondLine->activeSelf());
    ASSERT_TRUE(player.Press(help, "ButtonCustomize"));
    Step();
    auto* d = player.Top<DialogControllerMapping>();
    ASSERT_TRUE(d);

    // The picker binds the slot being bound, here without waiting for the pad.
    d->activeButtonCode = "BTN_C";
    auto* picker = Open<DialogControllerButtonSelection>(
        scenes::ControlsTemplates::ControllerButtonSelection());
    ASSERT_TRUE(picker);
    // The test opens the picker itself, so it must also give it the dialog that receives the
    // choice.
    picker->dialogControllerMapping = d;
    ASSERT_TRUE(player.Press(picker, "R1"));
    Step(40);
    // C gives up A for R1, and Y, which held R1, takes the A: a picked name swaps just as a
    // captured one does.
    EXPECT_EQ(Names("BTN_C"), "R1,NONE");
    EXPECT_EQ(Names("BTN_Y"), "A,NONE");
    EXPECT_EQ(player.Top<DialogControllerMapping>(), d);

    EXPECT_FALSE(player.Press(help, "ButtonBack")) << "the help is below the dialog, hidden";
    ASSERT_TRUE(player.Press(d, "ButtonClose"));
    Step(40);
    ASSERT_TRUE(player.Press(help, "ButtonBack"));
    Step(40);
    EXPECT_EQ(screen()->GetCurrentDialog(), nullptr);
}

}  // namespace
