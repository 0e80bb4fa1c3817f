/*
 * Chooses the wording of the consent dialogs from the user's age class and saved regime, opens the
 * legal pages, and reports each dialog's outcome as a string through its closeAction. Text keys
 * are assembled from suffixes and looked up in one of two localization tables: the disclosure and
 * customize bodies use the second table, the titles and the confirmation use the main one. The
 * customize dialog keeps the open data it was given and passes it on within its result, and the
 * confirmation dialog appends to its own in the same way.
 */
#include "frontend/ConsentDialogs.h"

#include "backend/AccountManager.h"
#include "engine/core/Log.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/io/Resources.h"
#include "framework/AgeGatePolicy.h"
#include "framework/CorvaneLocalizationMng.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "framework/NetworkManager.h"
#include "services/AdsManager.h"
#include "services/WebviewManager.h"

using Age = GameConfigs::TYPE_AGE;
using Regime = GameConfigs::TYPE_COUNTRY_INDEX;

namespace ConsentTexts {

// Underage leaves the switch and shares the final return, so a number cast to Age that matches no
// enumerator also gets "_UNDERAGE".
std::string AgeSuffix(Age age) {
    switch (age) {
        case Age::overage:
            return "_OVERAGE";
        case Age::midage:
            return "_MIDAGE";
        case Age::underage:
            break;
    }
    return "_UNDERAGE";
}

std::string DisclosureRegimeSuffix(Regime regime) {
    switch (regime) {
        case Regime::gdpr:
            return "_GDPR";
        case Regime::ccpa:
            return "_CCPA";
        case Regime::coppa:
            break;
    }
    return "_ROW";
}

std::string ConfirmationRegimeSuffix(Regime regime) {
    switch (regime) {
        case Regime::gdpr:
            return "_GDPR";
        case Regime::ccpa:
            return "_COPPA";
        case Regime::coppa:
            break;
    }
    return "_ROW";
}

std::string DisclosureBodyKey(Age age, Regime regime) {
    // Midage skips the regime altogether. Otherwise the parts are joined in order: overage under
    // gdpr gives "LEGAL_DISCLOSURE_BODY_OVERAGE_GDPR_GP", and underage under coppa gives
    // "LEGAL_DISCLOSURE_BODY_UNDERAGE_ROW_GP".
    if (age == Age::midage) return "LEGAL_DISCLOSURE_BODY_MIDAGE_CCPA_GP";
    return "LEGAL_DISCLOSURE_BODY" + AgeSuffix(age) + DisclosureRegimeSuffix(regime) + "_GP";
}

Age CurrentAgeClass() {
    // The account manager's class wins when there is one. Without it the saved age is classified
    // here, with -1 passed on when no age was saved.
    if (auto* account = AccountManager::instance()) return static_cast<Age>(account->AgeType());
    return AgeGatePolicy::AgeClass(engine::Prefs::GetInt(AccountManager::KEY_USER_AGE, -1));
}

std::string Second(const std::string& key) {
    // Checked on each call, so the live table takes over as soon as its owner exists, even after
    // the packaged one has been loaded.
    if (auto* mng = CorvaneLocalizationMng::instance()) return mng->GetDirectString(key);
    // Without the table's owner in the scene: the packaged table, read once.
    static const std::unique_ptr<CoreGame::Localization> packaged = [] {
        auto table = std::make_unique<CoreGame::Localization>();
        // A missing resource loads as empty text rather than failing.
        table->LoadData(
            CorvaneLocalizationMng::kRootMember,
            engine::Resources::LoadText(CorvaneLocalizationMng::kPackagedTable).value_or(""));
        return table;
    }();
    return packaged->GetString(key);
}

}  // namespace ConsentTexts

namespace {

// The privacy and terms pages: the web view's links (from the "Legals" feed), else the public
// site's.
std::string Link(const std::string& (WebviewManager::*link)() const, const char* path) {
    auto* web = WebviewManager::instance();
    // Looked up at the time of the call, so a link that arrives later is used by the next press.
    if (web && !(web->*link)().empty()) return (web->*link)();
    return std::string(WebviewManager::kPublicSite) + path;
}

}  // namespace

std::string ConsentLinks::Privacy() {
    return Link(&WebviewManager::LinkPrivacyPolicy, "/legals/en-pp/");
}
std::string ConsentLinks::Terms() {
    return Link(&WebviewManager::LinkTermsOfService, "/legals/english-us-terms-of-use/");
}

void OpenConsentLink(const std::string& url, bool inApp, std::function<void()> retry) {
    // Checked before the address, so offline the user gets the dialog whatever the link is. The
    // dialog's callback holds a copy of `retry` that can run much later, so `retry` must not rely
    // on a bare pointer to its dialog; the callers here capture a Ref and test it.
    if (!NetworkManager::IsConnect()) {
        if (auto* gm = GameManager::instance())
            gm->CreateNoInternetDialog(
                "", [retry](const std::string&) { retry(); }, nullptr, true);
        return;
    }
    if (!url.starts_with("https://")) {
        engine::Log::Error("[Consent] a legal link that is not https is not opened");
        return;
    }
    if (inApp) {
        if (auto* web = WebviewManager::instance()) web->Show(url);
        return;
    }
    engine::Application::OpenURL(url);
}

// ---- DialogInitialDisclosure

void DialogInitialDisclosure::OnEnable() {
    BaseGameDialog::OnEnable();
    if (!content) return;
    const std::string key = ConsentTexts::DisclosureBodyKey(ConsentTexts::CurrentAgeClass(),
                                                            GameConfigs::SavedCountryType());
    content->text = ConsentTexts::Second(key) + "\n\n" +
                    ConsentTexts::Second("LEGAL_DISCLOSURE_SEE_BELOW_FOR_LEGALS");
}

void DialogInitialDisclosure::OnButtonTermsOfUsePressed(const std::string& data) {
    engine::Ref<DialogInitialDisclosure> self(this);
    // The retry calls this method again instead of reusing the address, so both the link and the
    // connection are checked afresh.
    OpenConsentLink(ConsentLinks::Terms(), false, [self, data] {
        if (self) self->OnButtonTermsOfUsePressed(data);
    });
}

void DialogInitialDisclosure::OnButtonPrivacyPolicyPressed(const std::string& data) {
    engine::Ref<DialogInitialDisclosure> self(this);
    OpenConsentLink(ConsentLinks::Privacy(), false, [self, data] {
        if (self) self->OnButtonPrivacyPolicyPressed(data);
    });
}

void DialogInitialDisclosure::OnButtonOKPressed() {
    OnCloseClicked(std::string());
    // Calls a copy, so the running function stays alive even if the action replaces closeAction.
    if (auto action = closeAction) action("");
}

// ---- DialogCustomizeData

void DialogCustomizeData::OnOpen(const std::string& data) {
    _data = data;
    BaseGameDialog::OnOpen(data);
}

void DialogCustomizeData::OnEnable() {
    BaseGameDialog::OnEnable();
    if (content)
        content->text = ConsentTexts::Second("LEGAL_CONSENT_BODY_OVERAGE_GDPR") + "\n\n" +
                        ConsentTexts::Second("LEGAL_CONSENT_BODY_OVERAGE_GDPR_2");
    if (titleText)
        titleText->text = MyLocalizationManager::LoadKey("LEGAL_AD_IMPROVEMENT_TITLE_GDPR");
    _use_generic_ads = GameConfigs::IsAdTypeGeneric();
    _use_anonymous_tracking = GameConfigs::IsAnonymousTracking();
    // The toggles show the opposite of the fields: generic ads true means the ads toggle is off.
    // Setting them without notifying keeps the handlers from playing the select sound when the
    // dialog opens.
    if (toggleAds) toggleAds->SetIsOnWithoutNotify(!_use_generic_ads);
    if (toggleData) toggleData->SetIsOnWithoutNotify(!_use_anonymous_tracking);
}

void DialogCustomizeData::OnToggleAds(bool) {
    PlaySfx(SFX_ID::SELECT);
}
void DialogCustomizeData::OnToggleData(bool) {
    PlaySfx(SFX_ID::SELECT);
}

bool DialogCustomizeData::ResetAdType(bool interesbaseads) {
    PlaySfx(SFX_ID::SELECT);
    // The argument and the field have opposite meanings, so equal values mean a change. With
    // generic ads true and the toggle on, true equals true: the field flips to false and the ads
    // are initialised again. With the toggle off nothing happens.
    if (interesbaseads != _use_generic_ads) return false;
    _use_generic_ads = !_use_generic_ads;
    if (auto* ads = AdsManager::instance()) ads->ReInit();
    return true;
}

bool DialogCustomizeData::ResetTrackingType(bool optin) {
    PlaySfx(SFX_ID::SELECT);
    // Compares with the current setting rather than the field, which OnEnable filled from the same
    // setting.
    if (optin != GameConfigs::IsAnonymousTracking()) return false;
    _use_anonymous_tracking = !_use_anonymous_tracking;
    return true;
}

void DialogCustomizeData::OnBtnNextPressed(const std::string& data) {
    // Both checks run as separate statements, so a changed ad choice does not skip the tracking
    // one, and both fields are up to date before the result is built. A missing toggle counts as
    // off. Example: starting from generic ads and anonymous tracking, switching only the ads on
    // gives "1_0_" followed by _data; changing nothing gives "0_0_" followed by the button's data.
    const bool adsChanged = ResetAdType(toggleAds && toggleAds->isOn());
    const bool trackingChanged = ResetTrackingType(toggleData && toggleData->isOn());
    const std::string result = std::string(_use_generic_ads ? "0" : "1") + "_" +
                               (_use_anonymous_tracking ? "0" : "1") + "_" +
                               (adsChanged || trackingChanged ? _data : data);
    OnCloseClicked(std::string(NO_SFX));
    if (auto action = closeAction) action(result);
}

// ---- DialogCCPAConfirmation

void DialogCCPAConfirmation::OnOpen(const std::string& data) {
    confirmData = data;
    BaseGameDialog::OnOpen(data);
}

void DialogCCPAConfirmation::OnEnable() {
    BaseGameDialog::OnEnable();
    const Regime regime = GameConfigs::SavedCountryType();
    // Only the body key carries the age: overage under gdpr reads
    // "LEGAL_AD_IMPROVEMENT_CONFIRMATION_BODY_OVERAGE_GDPR", while its title reads
    // "LEGAL_AD_IMPROVEMENT_TITLE_GDPR".
    const std::string suffix = ConsentTexts::ConfirmationRegimeSuffix(regime);
    const std::string age = ConsentTexts::AgeSuffix(ConsentTexts::CurrentAgeClass());
    if (content)
        content->text =
            MyLocalizationManager::LoadKey("LEGAL_AD_IMPROVEMENT_CONFIRMATION_BODY" + age + suffix);
    if (titleText)
        titleText->text = MyLocalizationManager::LoadKey("LEGAL_AD_IMPROVEMENT_TITLE" + suffix);
    if (subTitleText)
        subTitleText->text =
            MyLocalizationManager::LoadKey("LEGAL_AD_IMPROVEMENT_CONFIRMATION_TITLE" + suffix);
}

void DialogCCPAConfirmation::OnBtnNoPressed(const std::string&) {
    OnCloseClicked(std::string());
    if (auto action = closeAction) action(BUTTON_ACTION_BACK);
}

void DialogCCPAConfirmation::OnBtnYesPressed(const std::string&) {
    OnCloseClicked(std::string());
    const std::string result = confirmData.empty()
                                   ? std::string(BUTTON_ACTION_POSITIVE_DEFAULT)
                                   : confirmData + "_" + BUTTON_ACTION_POSITIVE_DEFAULT;
    if (auto action = closeAction) action(result);
}
