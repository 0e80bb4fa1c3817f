/*
 * Runs the newsletter form: enabling it clears the choices and loads the texts, the check boxes
 * flip flags that control the OK button, and OK checks the address before handing it on. The two
 * agreement flags are the shared state, and RefreshOkButton has to follow each change to them. The
 * wish to hide the dialog takes its own path, straight to the account.
 */
#include "frontend/DialogSubscribeNews.h"

#include "backend/AccountManager.h"
#include "engine/io/Device.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "framework/NetworkManager.h"
#include "services/WebviewManager.h"

namespace {

std::string L(const std::string& key) {
    return MyLocalizationManager::LoadKey(key);
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (text) text->text = value;
}

void ShowTick(const engine::Ref<engine::GameObject>& tick, bool shown) {
    if (tick) tick->SetActive(shown);
}

}  // namespace

bool DialogSubscribeNews::IsValidEmail(const std::string& email) {
    if (email.empty()) return false;
    const size_t at = email.find('@');
    return at != std::string::npos && at > 0 && email.find('.', at) != std::string::npos;
}

void DialogSubscribeNews::OnEnable() {
    BaseGameDialog::OnEnable();
    // Flags are cleared before RefreshOkButton reads them below, so a reopened dialog starts with
    // OK disabled.
    isPrivacyPolicy1Checked = false;
    isPrivacyPolicy2Checked = false;
    willHideSubscribeDialog = false;
    SetText(txtTitle,
            MyLocalizationManager::ApplyTypeText(L("_SUBSCRIBE_NEWS_TITLE"), TypeText::Upper));
    SetText(txtContent, L("_SUBSCRIBE_NEWS_CONTENT"));
    SetText(txtPrivacyPolicy_1, L("_SUBSCRIBE_NEWS_PRIVACY_POLICY_1"));
    SetText(txtPrivacyPolicy_2, L("_SUBSCRIBE_NEWS_PRIVACY_POLICY_2"));
    SetText(txtDisagree, L("_SUBSCRIBE_NEWS_DISAGREE"));
    SetText(txtEmailPlaceholder, L("_SUBSCRIBE_NEWS_EMAIL_PLACEHOLDER"));
    ShowTick(privacyPolicy1AgreementCheck, false);
    ShowTick(privacyPolicy2AgreementCheck, false);
    // Neither agreement is ticked yet.
    RefreshOkButton();
}

void DialogSubscribeNews::Start() {
    BaseGameDialog::Start();
    ShowTick(doNotShowThisAgainCheck, false);
    if (emailInputField)
        emailInputField->keyboardType = engine::InputField::KeyboardType::ASCIICapable;
}

void DialogSubscribeNews::RefreshOkButton() {
    if (okButton) okButton->SetInteractable(isPrivacyPolicy1Checked && isPrivacyPolicy2Checked);
}

void DialogSubscribeNews::OnPrivacyPolicy1AgreementCheckBoxClicked() {
    isPrivacyPolicy1Checked = !isPrivacyPolicy1Checked;
    ShowTick(privacyPolicy1AgreementCheck, isPrivacyPolicy1Checked);
    RefreshOkButton();
}

void DialogSubscribeNews::OnPrivacyPolicy2AgreementCheckBoxClicked() {
    isPrivacyPolicy2Checked = !isPrivacyPolicy2Checked;
    ShowTick(privacyPolicy2AgreementCheck, isPrivacyPolicy2Checked);
    RefreshOkButton();
}

void DialogSubscribeNews::OnDoNotShowThisAgainCheckBoxClicked() {
    willHideSubscribeDialog = !willHideSubscribeDialog;
    // Stored at each flip without waiting for OK, so unticking the box stores false again.
    if (auto* account = AccountManager::instance())
        account->SetHasRequestedToHideSubscribeDialog(willHideSubscribeDialog);
    ShowTick(doNotShowThisAgainCheck, willHideSubscribeDialog);
}

// The retry calls this method again, which tests the connection afresh; the data it carries is not
// used.
void DialogSubscribeNews::OnButtonShowPrivacyPolicyClicked(const std::string&) {
    if (NetworkManager::IsConnect()) {
        if (auto* web = WebviewManager::instance())
            engine::Application::OpenURL(web->LinkPrivacyPolicy());
        return;
    }
    auto* gm = GameManager::instance();
    if (!gm) return;
    engine::Ref<DialogSubscribeNews> self(this);
    gm->CreateNoInternetDialog(
        "",
        [self](const std::string& data) {
            if (self) self->OnButtonShowPrivacyPolicyClicked(data);
        },
        nullptr, true);
}

void DialogSubscribeNews::OnButtonOkClicked() {
    PlaySfx(SFX_ID::SELECT);
    // A missing input field counts as an empty address and so takes the invalid path.
    const std::string email = emailInputField ? emailInputField->text() : std::string();
    if (!IsValidEmail(email)) {
        SetText(txtError, L("_SUBSCRIBE_NEWS_EMAIL_INVALID"));
        return;
    }
    // Clears the message left by an earlier failed attempt.
    SetText(txtError, "");
    // Calls a local copy, so the running callback stays alive even if it leads to onSubscribe
    // being replaced. The dialog is not closed here.
    if (auto action = onSubscribe) action(email);
}

void DialogSubscribeNews::OnCloseAllDialog() {
    if (auto* scene = CurrentScene()) scene->CloseAllDialog(this, "");
    if (auto action = closeAction) action("");
}
