#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"
#include "input/InputSeams.h"

class DialogButtonRecognition;

// One row of the remapping list: a console function and the two buttons bound to it.
class ButtonMappingCell : public engine::Component {
public:
    std::string code;  // "BTN_A" ...
    engine::Ref<engine::Text> label;
    engine::Ref<engine::Text> primaryKey;
    engine::Ref<engine::Text> secondaryKey;
};

// The controller remapping dialog: each console function of the mapping table takes up to two
// physical buttons. A bind button opens a prompt and the pad-state manager captures the next
// press; a button already bound elsewhere is swapped with the slot's old one. The table is
// written only by the confirmation, which refuses a table that leaves a required function
// without a button; closing throws the edits away.
class DialogControllerMapping : public BaseGameDialog, public IControllerMappingDialog {
public:
    static constexpr engine::Color kUnboundColor{1, 0, 0, 1};
    static constexpr engine::Color kNoneColor{0.5f, 0.5f, 0.5f, 1};
    static constexpr engine::Color kBoundColor{1, 0.92156863f, 0.015686275f, 1};
    static constexpr const char* kPromptData = "showbuttondelay=10";
    static constexpr const char* kNone = "NONE";

    // Scene data.
    bool useSecondaryButtonMap = false;
    std::vector<engine::Ref<ButtonMappingCell>> buttonMappingList;
    std::vector<engine::Ref<engine::GameObject>> secondaryButtonList;
    engine::Prefab dialogControllerButtonSelection;
    engine::Prefab customiseControlGuideTemplate;
    engine::Prefab buttonRecognitionTemplate;

    engine::Ref<DialogButtonRecognition> dialogBtnRecognition;
    std::string activeButtonCode;
    int activeButtonMappingIndex = 0;
    std::string pressedButtonName;
    std::string duplicateButtonCode;
    int duplicateButtonMappingIndex = -1;

    // `buttonCode`: the row's code, "-" and the slot (0 primary, 1 secondary).
    void OnBindButtonPressed(const std::string& buttonCode);
    void ApplyNewControllerButton(const std::string& buttonName) override;
    void OnConfirmButtonPressed();
    void OnResetButtonPressed();
    void OnCloseButtonPressed();
    void RevertChanges(const std::string& unused);
    void ResetMapping(const std::string& unused);
    void OpenCustomiseControlGuide();
    void ActiveButton(bool interactable);
    void RefreshDisplayedButtonMapping();
    void SetKeyMap(int index);
    void EnableMappingMode(const std::string& unused);
    void DisableMappingMode(const std::string& unused);
    void SwapButtons(const std::string& unused);
    // False while a function other than X, Y and Z has "NONE" in both slots.
    bool ValidateBindingSetting() const;
    void FinishButtonMapping() {}

    // The UI input module's action set, off while a capture waits.
    static void SetUiInputActionSetEnabled(bool enabled);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};
