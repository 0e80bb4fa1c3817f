#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "framework/BaseGameDialog.h"
#include "framework/GameConfigs.h"

// The texts of the consent dialogs by age class and saved regime.
namespace ConsentTexts {
// "_OVERAGE", "_MIDAGE", "_UNDERAGE".
std::string AgeSuffix(GameConfigs::TYPE_AGE age);
// The disclosure's: gdpr "_GDPR", ccpa "_CCPA", coppa "_ROW".
std::string DisclosureRegimeSuffix(GameConfigs::TYPE_COUNTRY_INDEX regime);
// The confirmation's (and the dormant dialogs'): gdpr "_GDPR", ccpa "_COPPA", coppa "_ROW".
std::string ConfirmationRegimeSuffix(GameConfigs::TYPE_COUNTRY_INDEX regime);
// The disclosure body's key in the second table; midage always reads the ccpa text.
std::string DisclosureBodyKey(GameConfigs::TYPE_AGE age, GameConfigs::TYPE_COUNTRY_INDEX regime);
// The user's age class under the saved limits.
GameConfigs::TYPE_AGE CurrentAgeClass();
// The second table's text in the system language ("" when missing).
std::string Second(const std::string& key);
}  // namespace ConsentTexts

// The terms and privacy pages.
namespace ConsentLinks {
std::string Privacy();
std::string Terms();
}  // namespace ConsentLinks

// Opens a consent page: in the external browser, or (inApp) the in-app web view; offline the
// two-button no-internet dialog instead, whose "try again" runs `retry`.
void OpenConsentLink(const std::string& url, bool inApp, std::function<void()> retry);

// The first notice of the data use, with the terms and privacy links; OK reports "".
class DialogInitialDisclosure : public BaseGameDialog {
public:
    engine::Ref<engine::Text> content;

    void OnEnable() override;
    void OnButtonTermsOfUsePressed(const std::string& data = "");
    void OnButtonPrivacyPolicyPressed(const std::string& data = "");
    void OnButtonMoreInfoPressed() {}
    void OnButtonOKPressed();
};

// The ad and tracking choice. "Next" reports "g_t_suffix": g "1" for interest-based ads, t
// "1" for tracking with personal data, the suffix the open data when a choice differs from
// what was shown, else the button's data. It never writes the settings.
class DialogCustomizeData : public BaseGameDialog {
public:
    engine::Ref<engine::Text> content;
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Toggle> toggleAds;
    engine::Ref<engine::Toggle> toggleData;
    engine::Ref<engine::Button> nextButton;
    // The data the "next" button is bound with.
    std::string nextButtonData;

    void OnOpen(const std::string& data) override;
    void OnEnable() override;
    void OnToggleAds(bool value);
    void OnToggleData(bool value);
    void OnBtnNextPressed(const std::string& data);
    bool ResetAdType(bool interesbaseads);
    bool ResetTrackingType(bool optin);

    const std::string& openData() const { return _data; }

private:
    std::string _data;
    bool _use_generic_ads = true;
    bool _use_anonymous_tracking = true;
};

// Confirms a non-default ad choice: "no" reports "BUTTON_ACTION_BACK", "yes" the open data
// followed by "_BUTTON_ACTION_POSITIVE_DEFAULT" (that alone without data).
class DialogCCPAConfirmation : public BaseGameDialog {
public:
    engine::Ref<engine::Text> content;
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> subTitleText;
    engine::Ref<engine::Button> noButton;
    engine::Ref<engine::Button> yesButton;
    std::string confirmData;

    void OnOpen(const std::string& data) override;
    void OnEnable() override;
    void OnBtnNoPressed(const std::string& data = "");
    void OnBtnYesPressed(const std::string& data = "");
};
