/*
 * Lets the player edit ActiveController::mappingData in place, with activeButtonCode and
 * activeButtonMappingIndex naming the entry and slot under capture. OnBindButtonPressed sets them,
 * turns the UI actions off and opens the prompt; GameInputController then reports a press through
 * ApplyNewControllerButton, which writes or swaps the names, repaints the rows and ends capture
 * mode. Confirming checks the table, passes it on to GameInputController and saves it, while
 * closing reloads it. A non-empty activeButtonCode marks a pending capture, so a path that ends
 * one and keeps the dialog has to clear it.
 */
#include "input/DialogControllerMapping.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/input/UIActions.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiTypes.h"
#include "framework/Dialog2Buttons.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogOpener.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "framework/StringFormat.h"
#include "input/ActiveController.h"
#include "input/DialogButtonRecognition.h"
#include "input/GameInputController.h"

namespace {

std::string L(const std::string& key) {
    return MyLocalizationManager::LoadKey(key);
}

// Null when the manager, its opener or the template is missing, so a caller that uses the dialog
// must test the result.
BaseGameDialog* Open(const engine::Prefab& dialogTemplate, const std::string& data) {
    auto* gm = GameManager::instance();
    DialogOpener* opener = gm ? gm->DIALOG_OPENER() : nullptr;
    return opener && dialogTemplate ? opener->OpenDialog(dialogTemplate, data) : nullptr;
}

// Table entries without "BTN_" in their code take no part in the duplicate search or in the
// validation.
bool IsBindable(const std::string& code) {
    return code.find("BTN_") != std::string::npos;
}

// The name in `slot` of a table entry; an entry written with one name counts as "NONE" in
// the other slot.
std::string NameIn(const std::vector<std::string>& names, int slot) {
    return slot >= 0 && slot < static_cast<int>(names.size())
               ? names[static_cast<size_t>(slot)]
               : std::string(DialogControllerMapping::kNone);
}

// Fills the gap with "NONE" when the entry is too short: writing "Y" to slot 1 of an empty entry
// gives {"NONE", "Y"}. A negative slot is ignored.
void SetNameIn(std::vector<std::string>& names, int slot, const std::string& name) {
    if (slot < 0) return;
    if (static_cast<int>(names.size()) <= slot)
        names.resize(static_cast<size_t>(slot) + 1, DialogControllerMapping::kNone);
    names[static_cast<size_t>(slot)] = name;
}

}  // namespace

void DialogControllerMapping::SetUiInputActionSetEnabled(bool enabled) {
    if (enabled)
        engine::UIActions::asset().Enable();
    else
        engine::UIActions::asset().Disable();
}

// ---- life cycle

void DialogControllerMapping::OnEnable() {
    ActiveButton(true);
    for (auto& obj : secondaryButtonList)
        if (obj) obj->SetActive(useSecondaryButtonMap);
    SetCanBeClosedIndirectly(false);
    // The flag also stops GameInputController::OnEnable from reloading the table, which would drop
    // edits not yet saved.
    if (!ActiveController::isInMappingMode) {
        RefreshDisplayedButtonMapping();
        ActiveController::isInMappingMode = true;
    }
    engine::Ref<DialogControllerMapping> self(this);
    closeAction = [self](const std::string& data) {
        if (self) self->RevertChanges(data);
    };
    // These rows are only hidden: they stay in buttonMappingList, so a refresh still fills in
    // their texts.
    for (size_t row : {4u, 5u, 6u})
        if (row < buttonMappingList.size() && buttonMappingList[row])
            buttonMappingList[row]->gameObject()->SetActive(false);
}

void DialogControllerMapping::OnDisable() {
    ActiveController::isInMappingMode = false;
    ActiveButton(false);
}

void DialogControllerMapping::OnDestroy() {
    // Gone in the middle of a capture (its prompt closed without the back key, or the scene
    // changed): leave capture mode so the UI and the pad work again.
    if (!activeButtonCode.empty()) {
        DisableMappingMode("");
        if (auto* input = GameInputController::instance()) input->isEnableUpdate = true;
    }
}

// ---- showing the table

void DialogControllerMapping::ActiveButton(bool interactable) {
    for (auto* button : gameObject()->GetComponentsInChildren<engine::Button>(true))
        button->SetInteractable(interactable);
}

void DialogControllerMapping::RefreshDisplayedButtonMapping() {
    for (int i = 0; i < static_cast<int>(buttonMappingList.size()); ++i) SetKeyMap(i);
}

// Red marks a function with no button at all, grey a single empty slot. An entry {"A"} shows "A"
// in the bound colour and a grey "NONE"; {"NONE", "NONE"} shows both in red. A code missing from
// the table leaves the row's texts as they were.
void DialogControllerMapping::SetKeyMap(int index) {
    if (index < 0 || index >= static_cast<int>(buttonMappingList.size())) return;
    ButtonMappingCell* row = buttonMappingList[static_cast<size_t>(index)].get();
    if (!row) return;
    const std::vector<std::string>* names = ActiveController::FindMapping(row->code);
    if (!names) {
        engine::Log::Warning("the button mapping has no entry for " + row->code);
        return;
    }
    const std::string primary = NameIn(*names, 0), secondary = NameIn(*names, 1);
    const bool noPrimary = primary == kNone, noSecondary = secondary == kNone;
    engine::Color primaryColor = kBoundColor, secondaryColor = kBoundColor;
    if (noPrimary && noSecondary)
        primaryColor = secondaryColor = kUnboundColor;
    else if (noPrimary)
        primaryColor = kNoneColor;
    else if (noSecondary)
        secondaryColor = kNoneColor;
    if (row->primaryKey) {
        row->primaryKey->text = primary;
        row->primaryKey->color = primaryColor;
    }
    if (row->secondaryKey) {
        row->secondaryKey->text = secondary;
        row->secondaryKey->color = secondaryColor;
    }
}

// ---- capture

void DialogControllerMapping::EnableMappingMode(const std::string&) {
    auto* input = GameInputController::instance();
    if (!input) return;
    input->isEnableUpdate = true;
    input->isKeyBindingEnabled = true;
    input->SetDialogControllerMapping(this);
}

// Leaves isEnableUpdate alone, so a caller that also needs the pad to run again sets that itself.
void DialogControllerMapping::DisableMappingMode(const std::string&) {
    if (auto* input = GameInputController::instance()) input->isKeyBindingEnabled = false;
    SetUiInputActionSetEnabled(true);
}

void DialogControllerMapping::OnBindButtonPressed(const std::string& buttonCode) {
    // Off before the prompt opens, so that the press meant for the binding does not also work the
    // UI. Each way out of the capture has to go through DisableMappingMode to turn it on again.
    SetUiInputActionSetEnabled(false);
    const size_t dash = buttonCode.find('-');
    // "BTN_A-1" gives the code "BTN_A" and slot 1. Without a dash, substr takes the whole string
    // and the slot stays 0.
    activeButtonCode = buttonCode.substr(0, dash);
    activeButtonMappingIndex = 0;
    if (dash != std::string::npos) {
        const char* first = buttonCode.data() + dash + 1;
        const char* last = buttonCode.data() + buttonCode.size();
        int slot = 0;
        // The whole tail must be a number, and only 1 selects the secondary slot: "-1x" and "-2"
        // both end up as slot 0.
        if (auto [end, ec] = std::from_chars(first, last, slot); ec == std::errc() && end == last)
            activeButtonMappingIndex = slot == 1 ? 1 : 0;
    }
    EnableMappingMode("");

    // The part after the underscore picks the text key: "BTN_A" leads to "_CONTROLS_FUNCTION_A".
    // REWIND has a key of its own.
    const size_t underscore = activeButtonCode.find('_');
    const std::string word = underscore == std::string::npos
                                 ? activeButtonCode
                                 : activeButtonCode.substr(underscore + 1);
    auto* prompt =
        dynamic_cast<DialogButtonRecognition*>(Open(buttonRecognitionTemplate, kPromptData));
    dialogBtnRecognition = engine::Ref<DialogButtonRecognition>(prompt);
    if (!prompt) {
        // No prompt means nothing would ever start the capture: give up on it now.
        engine::Log::Warning("the button prompt could not be opened; capture cancelled");
        activeButtonCode.clear();
        activeButtonMappingIndex = 0;
        DisableMappingMode("");
        if (auto* input = GameInputController::instance()) input->isEnableUpdate = true;
        return;
    }
    const std::string function =
        L(word == "REWIND" ? std::string("_REWIND_HEADER") : "_CONTROLS_FUNCTION_" + word);
    if (prompt->txtTitle)
        prompt->txtTitle->text = StringFormat(L("_CONTROL_REMAP_BIND_KEY"),
                                              "\n<color=yellow>\"" + function + "\"</color>");
    engine::Ref<DialogControllerMapping> self(this);
    prompt->closeAction = [self](const std::string& data) {
        if (!self) return;
        self->DisableMappingMode(data);
        self->activeButtonCode.clear();  // the back key ended the capture unbound
    };
    prompt->SetCanBeClosedIndirectly(true);
    // EnableMappingMode has just switched the pad update on. Pausing it here keeps a button still
    // held from opening the prompt from being captured at once.
    if (auto* input = GameInputController::instance()) input->isEnableUpdate = false;
}

// Binds the captured name to the active slot. If another slot already holds that name, the two
// slots trade names, so one press does not leave the same button on two functions.
void DialogControllerMapping::ApplyNewControllerButton(const std::string& buttonName) {
    pressedButtonName = buttonName;
    duplicateButtonCode.clear();
    // Needed on each call: the previous one ended with 0 here, which would read as a duplicate
    // found in the primary slot.
    duplicateButtonMappingIndex = -1;
    const int slots = useSecondaryButtonMap ? 2 : 1;
    // The search runs to the end, so a later match replaces an earlier one and a secondary slot
    // wins over a primary one. With the secondary map off, only primary slots are searched.
    for (int slot = 0; slot < slots; ++slot)
        for (auto& [code, names] : ActiveController::mappingData)
            if (IsBindable(code) && NameIn(names, slot) == buttonName) {
                duplicateButtonCode = code;
                duplicateButtonMappingIndex = slot;
            }

    if (dialogBtnRecognition) dialogBtnRecognition->OnCloseClicked(std::string());
    dialogBtnRecognition.reset();

    if (duplicateButtonMappingIndex < 0) {
        if (auto* names = ActiveController::FindMapping(activeButtonCode))
            SetNameIn(*names, activeButtonMappingIndex, buttonName);
    } else {
        SwapButtons("");
    }

    RefreshDisplayedButtonMapping();
    activeButtonCode.clear();
    duplicateButtonCode.clear();
    activeButtonMappingIndex = 0;
    duplicateButtonMappingIndex = 0;
    DisableMappingMode("");
}

// With BTN_A on "X" and BTN_B on "Y", pressing "Y" for BTN_A leaves BTN_A on "Y" and BTN_B on "X".
// If the active slot held "NONE", the other function receives "NONE", which ValidateBindingSetting
// may later refuse.
void DialogControllerMapping::SwapButtons(const std::string&) {
    auto* active = ActiveController::FindMapping(activeButtonCode);
    auto* duplicate = ActiveController::FindMapping(duplicateButtonCode);
    if (!active || !duplicate) return;
    // Copied before either write, since both pointers may lead to the same entry: {"X", "Y"} with
    // "Y" pressed for slot 0 becomes {"Y", "X"}.
    const std::string old = NameIn(*active, activeButtonMappingIndex);
    SetNameIn(*duplicate, duplicateButtonMappingIndex, old);
    SetNameIn(*active, activeButtonMappingIndex, pressedButtonName);
}

// ---- confirm, reset, close

bool DialogControllerMapping::ValidateBindingSetting() const {
    for (auto& [code, names] : ActiveController::mappingData) {
        if (!IsBindable(code) || code == "BTN_X" || code == "BTN_Y" || code == "BTN_Z") continue;
        // One name in either slot is enough, so {"NONE", "L1"} passes. A lone {"NONE"} fails,
        // because its absent second slot reads as "NONE" too.
        if (NameIn(names, 0) == kNone && NameIn(names, 1) == kNone) return false;
    }
    return true;
}

void DialogControllerMapping::OnConfirmButtonPressed() {
    if (!ValidateBindingSetting()) {
        if (auto* gm = GameManager::instance())
            gm->CreateConfirmationDialog("", L("_CONTROL_REMAP_ERROR"),
                                         L("_CONTROL_REMAP_ERROR_KEY_UNBINDED"), nullptr,
                                         static_cast<int>(engine::TextAnchor::UpperCenter));
        // The dialog stays open with the edits kept, so the player can bind what is lacking.
        return;
    }
    // SetButtonMapping reads the edited table, so the new bindings work without a restart. Saving
    // has to precede the close, as closeAction reloads the table.
    if (auto* input = GameInputController::instance()) input->SetButtonMapping(false);
    ActiveController::SaveMappingData();
    OnCloseClicked(std::string());
}

// Asks first. The dialog's own buttons are off while the question is open, and both answers turn
// them on again.
void DialogControllerMapping::OnResetButtonPressed() {
    auto* gm = GameManager::instance();
    if (!gm) return;
    engine::Ref<DialogControllerMapping> self(this);
    Dialog2Buttons* question = gm->CreateYesNoDialog(
        BaseGameDialog::DO_NOT_HIDE_PARENT, L("_ADVANCED_CONTROL_CONFIRM_RESET_TITLE"),
        L("_ADVANCED_CONTROL_CONFIRM_RESET"), L("_DIALOG_BUTTON_YES"), L("_DIALOG_BUTTON_NO"),
        [self](const std::string& data) {
            if (!self) return;
            self->ResetMapping(data);
            self->ActiveButton(true);
        },
        [self](const std::string&) {
            if (self) self->ActiveButton(true);
        },
        false, false, nullptr);
    // Only when the question did open: without it no answer would come to enable the buttons
    // again.
    if (question) ActiveButton(false);
}

void DialogControllerMapping::OnCloseButtonPressed() {
    RevertChanges("");
    OnCloseClicked(std::string());
}

void DialogControllerMapping::RevertChanges(const std::string&) {
    ActiveController::LoadMappingData(false);
}

void DialogControllerMapping::ResetMapping(const std::string&) {
    ActiveController::LoadMappingData(true);
    // The rows hold copies of the names, so they need a repaint once the table is reloaded.
    RefreshDisplayedButtonMapping();
}

void DialogControllerMapping::OpenCustomiseControlGuide() {
    Open(customiseControlGuideTemplate, "");
}
