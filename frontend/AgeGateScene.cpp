/*
 * Takes the player from the age keypad through the disclosure and the ad choice to the next scene,
 * and holds the keypad dialog and a test override of the country. Enter and the retry button only
 * raise request flags; Update turns a flag into a dialog, while the later steps open theirs
 * straight from the close action of the one before. The paths to consent end in LeaveScene, whose
 * coroutine runs its body once. Age, consent and ad settings are kept outside the scene, in
 * AccountManager, Prefs and GameConfigs, so a restart picks up at the right step.
 */
#include "frontend/AgeGateScene.h"

#include "backend/AccountManager.h"
#include "common/Strings.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/input/InputDevice.h"
#include "engine/input/UIActions.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "framework/AgeGatePolicy.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogOpener.h"
#include "framework/FrameworkSeams.h"
#include "framework/GameManager.h"
#include "framework/Installed.h"
#include "framework/MyAssetManager.h"
#include "framework/MyLocalizationManager.h"
#include "framework/NetworkManager.h"
#include "framework/SceneController.h"
#include "frontend/ConsentDialogs.h"
#include "services/AttManager.h"

using Age = GameConfigs::TYPE_AGE;
using Regime = GameConfigs::TYPE_COUNTRY_INDEX;

namespace {

// The data given to a dialog that the scene itself closes to make room for another.
constexpr const char* kCloseEarlier = "true";

bool Online() {
    return NetworkManager::IsConnect();
}

// The condition awaited before dialogs are requested or the scene is left: the controller
// registers a scene one frame after it loads, and dialogs open on the registered scene.
bool HasCurrentScene() {
    auto* controller = SceneController::instance();
    return controller && controller->CurrentGameScene();
}

// Without an account manager the age comes from the stored preference. Callers take -1 as no age
// given yet.
int StoredAge() {
    if (auto* account = AccountManager::instance()) return account->UserAge();
    return engine::Prefs::GetInt(AccountManager::KEY_USER_AGE, -1);
}

// Accepts null, so callers can pass the content of a slot that was never filled.
void CloseWith(BaseGameDialog* dialog, const std::string& data) {
    if (!dialog) return;
    if (auto* scene = BaseGameDialog::CurrentScene()) scene->CloseDialog(dialog, data);
}

// The Escape key or the "Cancel" action released this frame.
bool CancelReleased() {
    if (auto* kb = engine::Keyboard::current(); kb && kb->escapeKey().wasReleasedThisFrame())
        return true;
    auto* cancel = engine::UIActions::cancel();
    return cancel && cancel->WasReleasedThisFrame();
}

// "0_1" gives "0" and "1"; an empty text gives one empty part, so the result has at least one
// element and parts[0] can be read unchecked.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find('_', start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// A part of an ad-choice result as a decimal integer; none when it is not one.
std::optional<int> Part(const std::vector<std::string>& parts, size_t i) {
    if (i >= parts.size()) return std::nullopt;
    const std::string& p = parts[i];
    // Nine digits at most keep stoi in range (999999999 fits an int). Signs are refused by the
    // loop below, so "-1" gives none.
    if (p.empty() || p.size() > 9) return std::nullopt;
    for (char c : p)
        if (c < '0' || c > '9') return std::nullopt;
    return std::stoi(p);
}

}  // namespace

// ---- AgeGateScene

template <class D>
D* AgeGateScene::OpenConsentDialog(engine::Ref<D>& slot, const engine::Prefab& dialogTemplate,
                                   const std::string& data, TextAction action) {
    // A null result tells ShowAgeGate and ShowInitialDisclosure to leave their request flag up, so
    // that Update tries again on the next frame.
    if (!Online()) return nullptr;
    CloseWith(slot.get(), kCloseEarlier);
    auto* gm = GameManager::instance();
    DialogOpener* opener = gm ? gm->DIALOG_OPENER() : nullptr;
    if (!opener) return nullptr;
    auto* dialog = dynamic_cast<D*>(opener->OpenDialog(dialogTemplate, data));
    if (!dialog) return nullptr;
    // The slot is filled only after the cast has succeeded; Update tests it to avoid opening a
    // second dialog of the same kind.
    slot = engine::Ref<D>(dialog);
    dialog->closeAction = std::move(action);
    dialog->SetCanBeClosedByPhysicalBackBtn(false);
    dialog->SetCanBeClosedIndirectly(false);
    return dialog;
}

void AgeGateScene::OnEnable() {
    BaseGameScene::OnEnable();
    _willShowInternetDialog = _willShowAgeGateDialog = _willShowInitialDisclosure = false;
}

void AgeGateScene::Start() {
    StartCoroutine([this] { return Enter(); });
}

// The missing age is tested first, so a player without one gets the keypad even if consent is
// stored. With an age and consent the scene is left without a dialog; with an age alone the flow
// resumes at the disclosure.
engine::Routine AgeGateScene::Enter() {
    if (StoredAge() == -1) {
        co_await engine::Until(&HasCurrentScene);
        _willShowAgeGateDialog = true;
    } else if (GameConfigs::ConsentAccepted()) {
        co_await ShowNewScene();
    } else {
        co_await engine::Until(&HasCurrentScene);
        _willShowInitialDisclosure = true;
    }
}

// Handles at most one step per frame, in order of priority: an open web view takes the cancel
// input, then come the no-internet dialog, the disclosure and the keypad.
void AgeGateScene::Update() {
    auto* web = Installed<IWebView>::Get();
    if (CancelReleased() && web && web->isShow()) {
        web->CloseWebView();
        return;
    }
    // Repeated on each frame while offline, which also drops pending requests; the retry button
    // works out anew which one to raise. Once consent is stored, a lost connection no longer
    // matters here.
    if (!GameConfigs::ConsentAccepted() && !Online()) {
        _willShowInternetDialog = true;
        _willShowAgeGateDialog = _willShowInitialDisclosure = false;
    }
    if (_willShowInternetDialog && !dialogNoInternet) {
        ShowInternetRetryDialog();
        return;
    }
    if (_willShowInitialDisclosure && !dialogInitialDisclosure) {
        ShowInitialDisclosure();
        return;
    }
    if (_willShowAgeGateDialog && !dialogAgeGate) ShowAgeGate();
}

void AgeGateScene::ShowAgeGate() {
    // The action may run after the scene is gone, so it holds a Ref and tests it instead of using
    // a bare this.
    engine::Ref<AgeGateScene> self(this);
    if (OpenConsentDialog(dialogAgeGate, dialogAgeGateTemplate, "", [self](const std::string& d) {
            if (self) self->OnAgeGateSubmit(d);
        }))
        _willShowAgeGateDialog = false;
}

void AgeGateScene::ShowInitialDisclosure() {
    engine::Ref<AgeGateScene> self(this);
    if (OpenConsentDialog(dialogInitialDisclosure, dialogInitialDisclosureTemplate, "",
                          [self](const std::string& d) {
                              if (self) self->OnInitialDisclosureSubmit(d);
                          }))
        _willShowInitialDisclosure = false;
}

// The age is stored by now. If the connection is lost at this point no disclosure opens, but
// Update shows the no-internet dialog and its retry leads back to the disclosure.
void AgeGateScene::OnAgeGateSubmit(const std::string&) {
    ShowInitialDisclosure();
}

// Decides who is asked about ads. Underage players get generic ads and anonymous tracking without
// a question; midage players, and older ones under gdpr, go on to the ad choice; the rest are
// accepted with both settings off, for example overage under ccpa.
void AgeGateScene::OnInitialDisclosureSubmit(const std::string&) {
    const Age age = ConsentTexts::CurrentAgeClass();
    const Regime regime = GameConfigs::SavedCountryType();
    if (age == Age::underage) {
        GameConfigs::SetIsAdTypeGeneric(true);
        GameConfigs::SetIsAnonymousTracking(true);
        GameConfigs::SetConsentAccepted(true);
        GameConfigs::SetLegalReferenceUpdated(false);
        LeaveScene();
    } else if (age == Age::midage) {
        ShowAdvertisingConsent();
    } else if (regime == Regime::gdpr) {
        ShowAdvertisingConsent();
    } else {
        GameConfigs::SetConsentAccepted(true);
        GameConfigs::SetLegalReferenceUpdated(false);
        GameConfigs::SetIsAdTypeGeneric(false);
        GameConfigs::SetIsAnonymousTracking(false);
        LeaveScene();
    }
}

void AgeGateScene::ShowAdvertisingConsent() {
    if (!Online()) return;
    // Closed here as well as in OpenConsentDialog, because the coppa branch below returns without
    // opening a new one.
    CloseWith(dialogCustomizeData.get(), kCloseEarlier);
    if (GameConfigs::SavedCountryType() == Regime::coppa) {
        // No question under coppa: the negative action leads straight to Accept and leaves the ad
        // settings as they are.
        OnAdvertisingConsentSubmit(BaseGameDialog::BUTTON_ACTION_NEGATIVE);
        return;
    }
    engine::Ref<AgeGateScene> self(this);
    // Worked out when the dialog opens and copied into the action. Midage under ccpa must pass the
    // confirmation before anything is stored; for the others the choice is stored at once.
    const bool midageCcpa = ConsentTexts::CurrentAgeClass() == Age::midage &&
                            GameConfigs::SavedCountryType() == Regime::ccpa;
    OpenConsentDialog(dialogCustomizeData, dialogCustomizeDataTemplate, "",
                      [self, midageCcpa](const std::string& result) {
                          if (!self) return;
                          if (midageCcpa) {
                              self->ShowConfirmation(result);
                              return;
                          }
                          const auto parts = Split(result);
                          // The first number is the ad type and the second the tracking, with 0
                          // turning the limited form on: "0_1" sets generic ads to true and
                          // anonymous tracking to false. A missing or unreadable part compares
                          // unequal to 0 and sets false.
                          GameConfigs::SetIsAdTypeGeneric(Part(parts, 0) == 0);
                          GameConfigs::SetIsAnonymousTracking(Part(parts, 1) == 0);
                          engine::Prefs::Save();
                          self->OnAdvertisingConsentSubmit(BaseGameDialog::BUTTON_ACTION_NEGATIVE);
                      });
}

void AgeGateScene::ShowConfirmation(const std::string& data) {
    if (!Online()) return;
    const auto parts = Split(data);
    // "0_0" picks the limited form of both and needs no confirmation. Any other choice, such as
    // "1_0", is handed to the confirmation dialog as its data.
    if (Part(parts, 0) == 0 && Part(parts, 1) == 0) {
        GameConfigs::SetIsAdTypeGeneric(true);
        GameConfigs::SetIsAnonymousTracking(true);
        engine::Prefs::Save();
        OnAdvertisingConsentSubmit(BaseGameDialog::BUTTON_ACTION_NEGATIVE);
        return;
    }
    engine::Ref<AgeGateScene> self(this);
    OpenConsentDialog(dialogCCPAConfirmation, dialogCCPAConfirmationTemplate, data,
                      [self](const std::string& d) {
                          if (self) self->OnAdvertisingConsentSubmit(d);
                      });
}

// Receives the confirmation's result and also direct calls from the steps above, which pass the
// negative action to mean that the settings are final. Back reopens the ad choice, and an empty
// result changes nothing.
void AgeGateScene::OnAdvertisingConsentSubmit(const std::string& data) {
    if (data.empty()) return;
    if (data == BaseGameDialog::BUTTON_ACTION_NEGATIVE) {
        Accept();
    } else if (data == BaseGameDialog::BUTTON_ACTION_BACK) {
        // Searched for within the text rather than compared, because the choice may stand in front
        // of the action name.
        ShowAdvertisingConsent();
    } else if (data.find(BaseGameDialog::BUTTON_ACTION_POSITIVE_DEFAULT) != std::string::npos) {
        const auto parts = Split(data);
        // A first part of "BUTTON" means a bare action name without a choice, so the stored
        // settings stay. A result starting with "1_0_" sets generic ads to false and anonymous
        // tracking to true.
        if (parts[0] != "BUTTON") {
            GameConfigs::SetIsAdTypeGeneric(Part(parts, 0) == 0);
            GameConfigs::SetIsAnonymousTracking(Part(parts, 1) == 0);
            engine::Prefs::Save();
        }
        const Age age = ConsentTexts::CurrentAgeClass();
        const Regime regime = GameConfigs::SavedCountryType();
        if ((regime == Regime::gdpr && age == Age::overage) ||
            (regime == Regime::ccpa && age == Age::midage))
            Accept();
    }
}

void AgeGateScene::Accept() {
    GameConfigs::SetConsentAccepted(true);
    GameConfigs::SetLegalReferenceUpdated(false);
    LeaveScene();
}

void AgeGateScene::LeaveScene() {
    StartCoroutine([this] { return ShowNewScene(); });
}

engine::Routine AgeGateScene::ShowNewScene() {
    if (_leaving) co_return;
    // Set before the first wait, so a second LeaveScene during the waits ends at the test above
    // instead of changing scene twice.
    _leaving = true;
    // Enter can come here directly when consent is already stored, before the controller has
    // registered this scene.
    co_await engine::Until(&HasCurrentScene);
    // The tracking request is awaited, so the scene change starts only after it has finished.
    if (auto* att = AttManager::instance()) co_await att->RequestAuthorizationTracking(true);
    PlaySfx(SFX_ID::SELECT);
    // Until the app has its game chooser, the main menu takes the player on.
    const char* next = engine::Scenes::Has(kNextScene) ? kNextScene : kFallbackScene;
    if (auto* controller = SceneController::instance()) controller->ChangeScene(next);
}

void AgeGateScene::ShowInternetRetryDialog() {
    // Empty slots are skipped by CloseWith. The casts give the braced list a single element type.
    for (BaseGameDialog* d :
         {static_cast<BaseGameDialog*>(dialogCCPAConfirmation.get()), dialogAreYouSure.get(),
          static_cast<BaseGameDialog*>(dialogAgeGate.get()), dialogAdvertisingConsent.get(),
          static_cast<BaseGameDialog*>(dialogInitialDisclosure.get()), dialogNoInternet.get()})
        CloseWith(d, kCloseEarlier);
    auto* gm = GameManager::instance();
    // The request flag stays up on this path, so Update calls again on the next frame.
    if (!gm) return;
    engine::Ref<AgeGateScene> self(this);
    auto* dialog = gm->CreateNoInternetDialog([self](const std::string& d) {
        if (self) self->OnDialogInternetRetryButton(d);
    });
    if (dialog) {
        dialog->SetCanBeClosedByPhysicalBackBtn(false);
        dialog->SetCanBeClosedIndirectly(false);
        // Filling the slot stops Update from opening another dialog each frame while the flag is
        // still up.
        dialogNoInternet = engine::Ref<BaseGameDialog>(dialog);
    }
}

// Rebuilds the requests from the present state and raises exactly one: still offline asks for the
// same dialog again, no stored age asks for the keypad, and a stored age asks for the disclosure.
void AgeGateScene::OnDialogInternetRetryButton(const std::string&) {
    _willShowInternetDialog = _willShowAgeGateDialog = _willShowInitialDisclosure = false;
    if (!Online())
        _willShowInternetDialog = true;
    else if (StoredAge() == -1)
        _willShowAgeGateDialog = true;
    else
        _willShowInitialDisclosure = true;
}

void AgeGateScene::ShowAreYouSure() {
    engine::Ref<AgeGateScene> self(this);
    OpenConsentDialog(dialogAreYouSure, dialogAreYouSureTemplate, "", [self](const std::string& d) {
        if (self) self->OnAreYouSureSubmit(d);
    });
}

// Shares its slot with ShowConfirmation but passes no choice and reports to another handler, so
// opening either one closes the other.
void AgeGateScene::ShowCCPAConfirmation() {
    engine::Ref<AgeGateScene> self(this);
    OpenConsentDialog(dialogCCPAConfirmation, dialogCCPAConfirmationTemplate, "",
                      [self](const std::string& d) {
                          if (self) self->OnCCPAConfirmSubmit(d);
                      });
}

// The negative action returns to the ad choice here, whereas in OnAdvertisingConsentSubmit it
// accepts.
void AgeGateScene::OnAreYouSureSubmit(const std::string& data) {
    if (data == BaseGameDialog::BUTTON_ACTION_NEGATIVE)
        ShowAdvertisingConsent();
    else if (data == BaseGameDialog::BUTTON_ACTION_POSITIVE_DEFAULT ||
             data == BaseGameDialog::BUTTON_ACTION_POSITIVE_OPTIONAL)
        Accept();
}

void AgeGateScene::OnCCPAConfirmSubmit(const std::string& data) {
    if (data == BaseGameDialog::BUTTON_ACTION_NEGATIVE ||
        data == BaseGameDialog::BUTTON_ACTION_BACK)
        ShowAdvertisingConsent();
    else if (data == BaseGameDialog::BUTTON_ACTION_POSITIVE_DEFAULT)
        Accept();
}

// ---- DialogAgeGate

namespace {

// Empty without a world or an active scene, so the comparisons with scene names below simply fail.
std::string ActiveSceneName() {
    auto* world = engine::World::Current();
    auto* scene = world ? world->activeScene() : nullptr;
    return scene ? scene->name() : std::string();
}

}  // namespace

void DialogAgeGate::OnEnable() {
    BaseGameDialog::OnEnable();
    if (!ageInput) return;
    // The stored age is filled in only for an age change from the menu or the game; in the age
    // gate the field starts empty.
    const std::string scene = ActiveSceneName();
    const int age = StoredAge();
    ageInput->text =
        (scene == "MainMenu" || scene == "Game") && age != -1 ? std::to_string(age) : "";
}

void DialogAgeGate::SetButtonLook(engine::Button* button, engine::Image* image, bool enabled) {
    // A null material removes the grey one again when the button is enabled.
    if (image) image->material = enabled ? nullptr : MyAssetManager::Get2DGrayScale();
    if (button) button->SetInteractable(enabled);
}

void DialogAgeGate::Update() {
    const std::string input = ageInput ? ageInput->text : std::string();
    if (!input.empty()) {
        const std::string trimmed(common::Trim(input));
        // "0" and "00" can be deleted but not confirmed, while "07" is accepted and later read as
        // 7.
        const bool ok = trimmed != "0" && trimmed != "00";
        SetButtonLook(okButton.get(), okButtonImage.get(), ok);
        SetButtonLook(deleteButton.get(), deleteButtonImage.get(), true);
    } else {
        SetButtonLook(okButton.get(), okButtonImage.get(), false);
        SetButtonLook(deleteButton.get(), deleteButtonImage.get(), false);
    }
}

void DialogAgeGate::AddValueToInputField(const std::string& value) {
    // The length is tested before adding, so with one-digit keys "1" becomes "12" and a further
    // "3" is ignored, though its sound still plays.
    if (ageInput && ageInput->text.size() <= 1) ageInput->text += value;
    PlaySfx(SFX_ID::SELECT);
}

void DialogAgeGate::ClearValueFromInputField(const std::string&) {
    if (ageInput) ageInput->text.clear();
    PlaySfx(SFX_ID::CANCEL);
}

void DialogAgeGate::SubmitAge(const std::string&) {
    const std::string input = ageInput ? std::string(common::Trim(ageInput->text)) : std::string();
    // Wrapped in a list only to reuse the number check of Part.
    const auto parts = std::vector<std::string>{input};
    const std::optional<int> age = Part(parts, 0);
    if (!age || *age == 0) return;  // the OK button is disabled then
    // Written to the same place that StoredAge reads first, so both agree whether or not an
    // account manager exists.
    if (auto* account = AccountManager::instance())
        account->SetUserAge(*age);
    else
        engine::Prefs::SetInt(AccountManager::KEY_USER_AGE, *age);
    AgeGatePolicy::IsValidAge(*age);
    const std::string scene = ActiveSceneName();
    if (scene == AgeGateScene::kSceneName) {
        OnCloseClicked(std::string());
        // Called through a local copy, so the function stays alive while it runs even if the
        // member is changed meanwhile.
        if (auto action = closeAction) action("");
    } else if (scene == "MainMenu" || scene == "Game") {
        // With the age stored and the consent withdrawn, the next entry into the age gate starts
        // at the disclosure.
        GameConfigs::SetConsentAccepted(false);
        engine::Prefs::Save();
        if (auto* gm = GameManager::instance())
            gm->CreateConfirmationDialog(
                "no_ok_button", MyLocalizationManager::LoadKey("_SETTINGS_CHANGE_AGE"),
                MyLocalizationManager::LoadKey("_GDPR_AGE_CHANGED"), nullptr,
                static_cast<int>(engine::TextAnchor::UpperCenter));
        OnCloseClicked(std::string());
    }
    PlaySfx(SFX_ID::CLOSE);
}

// ---- AgeGateSceneTest

void AgeGateSceneTest::Awake() {
    CorvaneMonoSingleton::Awake();
    // A duplicate that is not the registered instance must not install the hook.
    if (instance() != this) return;
    // Captures nothing and looks the instance up on each call, so switching forceTest takes effect
    // at once; none means no override.
    GameConfigs::countryCodeOverride = []() -> std::optional<std::string> {
        auto* test = AgeGateSceneTest::instance();
        if (!test || !test->forceTest) return std::nullopt;
        return test->countrycode;
    };
}

void AgeGateSceneTest::OnDestroy() {
    // Only the registered instance removes the hook, so destroying a duplicate leaves it in place.
    if (instance() == this) GameConfigs::countryCodeOverride = nullptr;
}

void AgeGateSceneTest::ForceResetCountry() {
    if (!forceTest) return;
    // A limit of 0 counts as not set. With underAge 13 and overAge 0, the country type and the
    // upper limit stay as stored, and only the country code and the lower limit are written.
    if (underAge != 0 && overAge != 0) GameConfigs::SetSavedCountryType(countryType);
    GameConfigs::SetSavedCountryCode(GameConfigs::CountryCode());
    if (overAge != 0) GameConfigs::SetSavedLimitOverAge(overAge);
    if (underAge != 0) GameConfigs::SetSavedLimitUnderAge(underAge);
}
