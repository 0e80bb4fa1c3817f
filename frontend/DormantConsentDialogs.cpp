/*
 * Fills consent dialogs with localized text on enable and turns their buttons into either a result
 * string for the opener or a stored consent value. The ad dialogs build text keys from age class
 * and regime, close themselves, then report the choice through closeAction. The privacy notice and
 * the withdrawal write to GameConfigs themselves instead of reporting to an opener. Link buttons
 * pass OpenConsentLink a callback that repeats the press, guarded by a Ref to the dialog.
 */
#include "frontend/DormantConsentDialogs.h"

#include "engine/io/Prefs.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogOpener.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "framework/SceneController.h"
#include "framework/UnicodeText.h"
#include "frontend/ConsentDialogs.h"
#include "services/AdsManager.h"

using Age = GameConfigs::TYPE_AGE;

namespace {

std::string Key(const std::string& key) {
    return MyLocalizationManager::LoadKey(key);
}

// The age part comes before the regime part, and localization keys must be named in that order.
// Body texts use both parts, while titles use only RegimeSuffix.
std::string Suffixes() {
    return ConsentTexts::AgeSuffix(ConsentTexts::CurrentAgeClass()) +
           ConsentTexts::ConfirmationRegimeSuffix(GameConfigs::SavedCountryType());
}

std::string RegimeSuffix() {
    return ConsentTexts::ConfirmationRegimeSuffix(GameConfigs::SavedCountryType());
}

// Sets the size and the local position with z at 0; an unset object is skipped.
void Place(engine::GameObject* obj, engine::Vector2 size, engine::Vector2 position) {
    if (!obj) return;
    obj->rect().sizeDelta = size;
    obj->rect().SetLocalPosition({position.x, position.y, 0});
}

}  // namespace

// ---- DialogAdvertisingConsent

void DialogAdvertisingConsent::OnEnable() {
    BaseGameDialog::OnEnable();
    if (content) {
        std::string body = Key("LEGAL_AD_IMPROVEMENT_BODY" + Suffixes());
        const std::string placeholder = kProductPlaceholder;
        // Replaces every placeholder in the body. The search resumes after the inserted name, so a
        // name that itself contained the placeholder could not loop forever. With a 4-letter name
        // and the 9-character placeholder found at 10, the next search starts at 14.
        for (size_t at = 0; (at = body.find(placeholder, at)) != std::string::npos;) {
            body.replace(at, placeholder.size(), GameConfigs::gameName);
            at += GameConfigs::gameName.size();
        }
        content->text = body;
    }
    if (titleText) titleText->text = Key("LEGAL_AD_IMPROVEMENT_TITLE" + RegimeSuffix());
}

void DialogAdvertisingConsent::OnBtnNoPressed() {
    OnCloseClicked(std::string());
    // The choice is reported after the close request, through a local copy of closeAction that
    // outlives any change to the member during the call.
    if (auto action = closeAction) action(BUTTON_ACTION_NEGATIVE);
}

void DialogAdvertisingConsent::OnBtnYesPressed() {
    OnCloseClicked(std::string());
    if (auto action = closeAction) action(BUTTON_ACTION_POSITIVE_DEFAULT);
}

// ---- DialogAreYouSure

void DialogAreYouSure::OnEnable() {
    BaseGameDialog::OnEnable();
    if (content) content->text = Key("LEGAL_AD_TYPE_SELECTION_BODY" + Suffixes());
    if (titleText) titleText->text = Key("LEGAL_AD_TYPE_SELECTION_TITLE" + RegimeSuffix());
    // Interest-based is the preset choice. isFirst is cleared only after both toggles are set, so
    // handlers triggered by the first preset play no select sound.
    if (toggleGeneric && toggleInterestBased) {
        toggleGeneric->SetIsOn(false);
        toggleInterestBased->SetIsOn(true);
        isFirst = false;
    }
}

void DialogAreYouSure::OnToggleGeneric(bool) {
    if (!isFirst) PlaySfx(SFX_ID::SELECT);
}
void DialogAreYouSure::OnToggleInterestBased(bool) {
    if (!isFirst) PlaySfx(SFX_ID::SELECT);
}

void DialogAreYouSure::OnBtnBackPressed() {
    OnCloseClicked(std::string());
    if (auto action = closeAction) action(BUTTON_ACTION_NEGATIVE);
}

void DialogAreYouSure::OnBtnSubmitPressed() {
    // The toggle is read before the dialog closes. Generic gives the optional result; anything
    // else, including a missing toggle, gives the default one.
    const std::string result = toggleGeneric && toggleGeneric->isOn()
                                   ? BUTTON_ACTION_POSITIVE_OPTIONAL
                                   : BUTTON_ACTION_POSITIVE_DEFAULT;
    OnCloseClicked(std::string());
    if (auto action = closeAction) action(result);
}

// ---- DialogGDPRLegalPrompt

void DialogGDPRLegalPrompt::OnEnable() {
    BaseGameDialog::OnEnable();
    if (content)
        content->text = Key("_GDPR_CONSENT_OVERAGE_1_OF_3") + "\n\n" +
                        Key("_GDPR_CONSENT_OVERAGE_2_OF_3") + "\n\n" +
                        Key("_GDPR_CONSENT_OVERAGE_3_OF_3");
    // The links are placed once per dialog object, from the first senior profile. With no profiles
    // they keep their scene layout and the flag stays false, so a later enable tries again.
    if (buttonPositionLoaded || seniorButtonProfiles.empty()) return;
    const ButtonProfile& p = seniorButtonProfiles.front();
    Place(hyperLinkTOU.get(), p.buttonTOUSize, p.buttonTOUPosition);
    Place(hyperLinkPP.get(), p.buttonPPSize, p.buttonPPPosition);
    Place(hyperLinkMoreInfo.get(), p.buttonMoreInfoSize, p.buttonMoreInfoPosition);
    buttonPositionLoaded = true;
}

void DialogGDPRLegalPrompt::OnButtonTermsOfUsePressed(const std::string& data) {
    engine::Ref<DialogGDPRLegalPrompt> self(this);
    // The callback keeps its own copy of data, since the reference parameter may be gone by the
    // time it runs.
    OpenConsentLink(ConsentLinks::Terms(), true, [self, data] {
        if (self) self->OnButtonTermsOfUsePressed(data);
    });
}

void DialogGDPRLegalPrompt::OnButtonPrivacyPolicyPressed(const std::string& data) {
    engine::Ref<DialogGDPRLegalPrompt> self(this);
    OpenConsentLink(ConsentLinks::Privacy(), true, [self, data] {
        if (self) self->OnButtonPrivacyPolicyPressed(data);
    });
}

void DialogGDPRLegalPrompt::OnButtonMoreInfoPressed() {
    auto* gm = GameManager::instance();
    DialogOpener* opener = gm ? gm->DIALOG_OPENER() : nullptr;
    if (!opener) return;
    // OpenDialog may give null, so the close flags are set only on a real dialog. The open sound
    // plays in both cases, but not when there is no opener.
    if (auto* dialog = opener->OpenDialog(dialogMoreInfoTemplate, "")) {
        dialog->SetCanBeClosedByPhysicalBackBtn(false);
        dialog->SetCanBeClosedIndirectly(false);
    }
    PlaySfx(SFX_ID::OPEN);
}

void DialogGDPRLegalPrompt::OnButtonOKPressed() {
    // Consent is recorded and the mark for updated legal texts cleared before the scene changes,
    // so the next scene finds both values in place.
    GameConfigs::SetConsentAccepted(true);
    GameConfigs::SetLegalReferenceUpdated(false);
    OnCloseClicked(std::string());
    if (auto* controller = SceneController::instance()) controller->ChangeScene("ChooseGame");
}

// ---- DialogGDPRMoreInfo

void DialogGDPRMoreInfo::OnEnable() {
    BaseGameDialog::OnEnable();
    if (content)
        content->text =
            Key("_GDPR_CONSENT_MORE_INFO_ANDROID") + "\n\n" + Key("_GDPR_CONSENT_MORE_INFO_REMOVE");
}

void DialogGDPRMoreInfo::OnButtonPrivacyPolicyPressed(const std::string& data) {
    engine::Ref<DialogGDPRMoreInfo> self(this);
    OpenConsentLink(ConsentLinks::Privacy(), true, [self, data] {
        if (self) self->OnButtonPrivacyPolicyPressed(data);
    });
}

// Only closes: no consent value changes and closeAction is not called here.
void DialogGDPRMoreInfo::OnButtonOKPressed() {
    OnCloseClicked(std::string());
}

// ---- DialogWithdrawConsent

void DialogWithdrawConsent::OnEnable() {
    BaseGameDialog::OnEnable();
    if (!_content) return;
    // Only underage has its own wording; midage shares the overage texts. For underage the first
    // key becomes "_GDPR_WITHDRAW_UNDERAGE_1_OF_2".
    const bool under = ConsentTexts::CurrentAgeClass() == Age::underage;
    const std::string base = under ? "_GDPR_WITHDRAW_UNDERAGE_" : "_GDPR_WITHDRAW_OVERAGE_";
    _content->text = Key(base + "1_OF_2") + "\n\n" + Key(base + "2_OF_2");
}

void DialogWithdrawConsent::OnYesButtonPressed() {
    // The withdrawal is stored and saved first, then passed to the ads service, so it is kept even
    // when no AdsManager exists. The result message opens on top without a close request for this
    // dialog.
    GameConfigs::SetConsentAccepted(false);
    engine::Prefs::Save();
    if (auto* ads = AdsManager::instance()) ads->SetConsent(false);
    const bool under = ConsentTexts::CurrentAgeClass() == Age::underage;
    if (auto* gm = GameManager::instance())
        gm->CreateConfirmationDialog(
            "no_ok_button", UnicodeText::ToUpper(Key("_GDPR_WITHDRAW_TITLE")),
            Key(under ? "_GDPR_WITHDRAW_RESULT_UNDERAGE" : "_GDPR_WITHDRAW_RESULT_OVERAGE"),
            nullptr, static_cast<int>(engine::TextAnchor::UpperCenter));
}

// Leaves the stored consent as it was.
void DialogWithdrawConsent::OnNoButtonPressed() {
    OnCloseClicked(std::string());
}
