#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"
#include "framework/FrameworkSeams.h"

// The newsletter sign-up dialog: an e-mail address and two privacy agreements. OK, which takes
// presses only while both agreements are ticked, hands a valid address to onSubscribe; an
// invalid one shows "_SUBSCRIBE_NEWS_EMAIL_INVALID" and sends nothing. The close button closes
// every dialog that may be closed indirectly, then calls closeAction with "".
class DialogSubscribeNews : public BaseGameDialog, public ISubscribeDialog {
public:
    engine::Ref<engine::InputField> emailInputField;
    // The ticks of the three boxes.
    engine::Ref<engine::GameObject> doNotShowThisAgainCheck;
    engine::Ref<engine::GameObject> privacyPolicy1AgreementCheck;
    engine::Ref<engine::GameObject> privacyPolicy2AgreementCheck;
    engine::Ref<engine::Text> txtTitle;
    engine::Ref<engine::Text> txtContent;
    engine::Ref<engine::Text> txtPrivacyPolicy_1;
    engine::Ref<engine::Text> txtPrivacyPolicy_2;
    engine::Ref<engine::Text> txtDisagree;
    engine::Ref<engine::Text> txtError;
    engine::Ref<engine::Text> txtEmailPlaceholder;
    engine::Ref<engine::Button> okButton;
    TextAction onSubscribe;
    bool isPrivacyPolicy1Checked = false;
    bool isPrivacyPolicy2Checked = false;
    bool willHideSubscribeDialog = false;

    void SetOnSubscribe(TextAction action) override { onSubscribe = std::move(action); }

    void OnButtonOkClicked();
    // The privacy page in the browser; offline, the no-internet dialog with a retry.
    void OnButtonShowPrivacyPolicyClicked(const std::string& data);
    void OnCloseAllDialog();
    // Each flips its box; OK takes presses exactly while both agreements are ticked.
    void OnDoNotShowThisAgainCheckBoxClicked();
    void OnPrivacyPolicy1AgreementCheckBoxClicked();
    void OnPrivacyPolicy2AgreementCheckBoxClicked();
    // The first "@" at an index above 0 and a "." at or after it.
    static bool IsValidEmail(const std::string& email);

    void OnEnable() override;
    void Start() override;

private:
    void RefreshOkButton();
};
