#pragma once

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "framework/BaseGameDialog.h"

// Consent dialogs complete with their behaviour that no screen of this title opens.

// A yes/no question about personalised ads.
class DialogAdvertisingConsent : public BaseGameDialog {
public:
    // The product name the body's placeholder stands for.
    static constexpr const char* kProductPlaceholder = "{PRODUCT}";
    engine::Ref<engine::Text> content, titleText, btnNoText, BtnYesText;
    engine::Ref<engine::Button> noButton, yesButton;

    void OnEnable() override;
    void OnBtnNoPressed();
    void OnBtnYesPressed();
};

// Generic or interest-based ads.
class DialogAreYouSure : public BaseGameDialog {
public:
    engine::Ref<engine::Text> content, titleText;
    engine::Ref<engine::Button> cancelButton, submitButton;
    engine::Ref<engine::Toggle> toggleGeneric, toggleInterestBased;
    bool isFirst = true;

    void OnEnable() override;
    void OnToggleGeneric(bool value);
    void OnToggleInterestBased(bool value);
    void OnBtnBackPressed();
    void OnBtnSubmitPressed();
};

// The earlier full privacy notice: OK gives consent and goes to the game chooser.
class DialogGDPRLegalPrompt : public BaseGameDialog {
public:
    struct ButtonProfile {
        engine::Vector2 buttonPPPosition, buttonPPSize, buttonTOUPosition, buttonTOUSize,
            buttonMoreInfoPosition, buttonMoreInfoSize;
    };
    engine::Ref<engine::Text> content;
    engine::Prefab dialogMoreInfoTemplate;
    engine::Ref<engine::Button> buttonMoreInfo;
    engine::Ref<engine::GameObject> hyperLinkMoreInfo, hyperLinkPP, hyperLinkTOU;
    std::vector<ButtonProfile> seniorButtonProfiles, underAgeButtonProfiles;
    bool buttonPositionLoaded = false;

    void OnEnable() override;
    void OnButtonTermsOfUsePressed(const std::string& data = "");
    void OnButtonPrivacyPolicyPressed(const std::string& data = "");
    void OnButtonMoreInfoPressed();
    void OnButtonOKPressed();
};

// More information on the data use, with the privacy link.
class DialogGDPRMoreInfo : public BaseGameDialog {
public:
    engine::Ref<engine::Text> content;
    engine::Ref<engine::GameObject> hyperLinkPrivacyPolicy;

    void OnEnable() override;
    void OnButtonPrivacyPolicyPressed(const std::string& data = "");
    void OnButtonOKPressed();
};

// Withdrawal of the consent; "yes" leaves a message that cannot be dismissed.
class DialogWithdrawConsent : public BaseGameDialog {
public:
    engine::Ref<engine::Text> _content;

    void OnEnable() override;
    void OnYesButtonPressed();
    void OnNoButtonPressed();
};
