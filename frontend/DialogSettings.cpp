/*
 * Runs the settings menu: it decides which buttons a player sees, keeps their labels current and
 * handles their presses. Preconfigure filters the button list by type, and Start then applies the
 * age and country rules and sizes the list. Handlers that need a connection leave a retry with
 * NetworkManager and run again from the start when it fires. The ad choice travels as a string
 * "g_t_..." from dialog to dialog through closeAction until ShowConfirmation or ShowRestart stores
 * it. Callbacks that come back to this dialog test a Ref first, since it may be gone by then.
 */
#include "frontend/DialogSettings.h"

#include <algorithm>

#include "backend/AccountManager.h"
#include "backend/CorvaneSDK.h"
#include "backend/ServicesManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/net/Url.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "framework/AppSettings.h"
#include "framework/CorvaneDebug.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogLoading.h"
#include "framework/DialogOpener.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "framework/NetworkManager.h"
#include "framework/StringFormat.h"
#include "framework/UnicodeText.h"
#include "input/ControlNavigationHandler.h"
#include "input/GameInputController.h"
#include "platform/sdk/ShareSheet.h"
#include "services/FirebaseManager.h"
#include "services/NotificationManager.h"
#include "services/WebviewManager.h"
#include "services/ZendeskManager.h"

namespace {

using Age = GameConfigs::TYPE_AGE;
using Regime = GameConfigs::TYPE_COUNTRY_INDEX;
using T = EnumCollection::SettingsType;

constexpr engine::Color kLabelWhite{1, 1, 1, 1};
constexpr engine::Color kLabelGrey{0.55f, 0.57f, 0.62f, 1};

std::string L(const std::string& key) {
    return MyLocalizationManager::LoadKey(key);
}

// Without an account manager the age type falls back to the enum's value 0.
Age CurrentAge() {
    auto* account = AccountManager::instance();
    return static_cast<Age>(account ? account->AgeType() : 0);
}

bool IsUnderage() {
    return CurrentAge() == Age::underage;
}

void SetActive(engine::GameObject* obj, bool active) {
    if (obj) obj->SetActive(active);
}

// The first label under a button.
engine::Text* LabelOf(engine::GameObject* button) {
    return button ? button->GetComponentInChildren<engine::Text>(true) : nullptr;
}

void UpperCaseLabel(engine::GameObject* button) {
    if (auto* label = LabelOf(button)) label->text = UnicodeText::ToUpper(label->text);
}

// Splits "g_t_..." into its first two integers; none when they are not both numbers.
std::optional<std::pair<int, int>> Choices(const std::string& data) {
    // For "1_0_setting" the separators are at 1 and 3, which gives g = "1" and t = "0". The second
    // separator is optional, so "1_0" gives the same pair.
    const size_t first = data.find('_');
    if (first == std::string::npos) return std::nullopt;
    const size_t second = data.find('_', first + 1);
    const std::string g = data.substr(0, first);
    const std::string t = data.substr(
        first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    auto number = [](const std::string& s) -> std::optional<int> {
        // Nine digits at most keep std::stoi in range: 999999999 fits a 32-bit int, while a
        // ten-digit number could make it throw. Signs and spaces are refused as well.
        if (s.empty() || s.size() > 9 ||
            !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        return std::stoi(s);
    };
    auto gv = number(g), tv = number(t);
    if (!gv || !tv) return std::nullopt;
    return std::make_pair(*gv, *tv);
}

// A plain mailbox: one "@", something on both sides, nothing that would change the link.
bool PlainMailbox(const std::string& address) {
    // "@x", "x@", "x" and "a@b@c" all fail here.
    const size_t at = address.find('@');
    if (at == 0 || at == std::string::npos || at + 1 >= address.size() ||
        address.find('@', at + 1) != std::string::npos)
        return false;
    // SupportMail::Link puts the address into the link unescaped, so characters with a meaning
    // there must be refused: "?" would begin the header fields and "&" would add another one.
    // Spaces, control characters and non-ASCII bytes fail the range test; taking the character as
    // unsigned keeps high bytes from turning negative.
    return std::all_of(address.begin(), address.end(), [](unsigned char c) {
        return c > 0x20 && c < 0x7f && c != '?' && c != '&' && c != '#' && c != '%' && c != '/' &&
               c != ':' && c != '<' && c != '>' && c != '"';
    });
}

// A missing key and a key without a value both give an empty string. For the mail address this
// means PlainMailbox refuses it, so no separate test is needed.
std::string Setting(const char* key) {
    const auto members = AppSettings::ReadMembers();
    auto it = members.find(key);
    return it != members.end() && it->second ? *it->second : std::string();
}

}  // namespace

// ---- visibility

bool SettingsVisibility::InterestBasedAdsShown(Regime regime, Age age) {
    // A midage player gets the button under ccpa but not under gdpr; an overage player gets it
    // under both. Other regimes and underage players never do.
    return (regime == Regime::gdpr && age == Age::overage) ||
           (regime == Regime::ccpa && (age == Age::midage || age == Age::overage));
}

// ---- the support mail

std::string SupportMail::Subject(const std::string& gameName) {
    return StringFormat("{0} Support", gameName);
}

// An empty fact does not remove its line: the label stays with nothing after it.
std::string SupportMail::Body(const Facts& f) {
    const std::string narrowNoBreak = "\u202F";
    return "The information below will help us support your query. You can delete any fields "
           "before sending the mail, but without this information we may not be able to "
           "resolve your issue.\n\nAccount ID -" +
           narrowNoBreak + " " + f.playerId + "\nDevice model \u2013 " + f.deviceModel +
           "\nOS version - " + f.operatingSystem + "\nGame version -" + narrowNoBreak +
           std::to_string(f.gameVersion) + "\nAdvertising ID - " + f.advertisingId +
           "\nCategory - " + f.category +
           "\n\nPlease provide details below on the problem you are experiencing:\n\n";
}

// In a mailto link "+" is read as a plus sign, not as a space, so any "+" the encoder leaves would
// show up between the words of the mail. "%20" is read as a space.
std::string SupportMail::EscapeUrlForMail(const std::string& text) {
    const std::string escaped = engine::net::EncodeComponent(text);
    std::string out;
    out.reserve(escaped.size());
    for (char c : escaped) {
        if (c == '+')
            out += "%20";
        else
            out += c;
    }
    return out;
}

// The address is checked before anything is built. Subject and body are escaped instead, so line
// breaks or "&" in a game name or device fact cannot end a field early.
std::optional<std::string> SupportMail::Link(const std::string& address, const Facts& facts) {
    if (!PlainMailbox(address)) return std::nullopt;
    return "mailto:" + address + "?subject=" + EscapeUrlForMail(Subject(facts.gameName)) +
           "&body=" + EscapeUrlForMail(Body(facts));
}

// ---- DialogSettings

BaseGameDialog* DialogSettings::Open(const engine::Prefab& dialogTemplate,
                                     const std::string& data) {
    // Returns null when the template, the game manager or its opener is missing, so a caller that
    // goes on to configure the dialog has to test the result.
    if (!dialogTemplate) return nullptr;
    auto* gm = GameManager::instance();
    DialogOpener* opener = gm ? gm->DIALOG_OPENER() : nullptr;
    return opener ? opener->OpenDialog(dialogTemplate, data) : nullptr;
}

void DialogSettings::PlayOpenSound() {
    if (!SoundOn()) return;
    if (auto* scene = CurrentScene()) scene->PlaySfx(SFX_ID::OPEN);
}

void DialogSettings::Preconfigure(
    BaseGameScene* curGameScene, std::shared_ptr<engine::AudioClip> curAudioClip,
    const std::string&,
    const std::optional<std::vector<EnumCollection::SettingsType>>& settingsTypeActiveList) {
    mCurScene = engine::Ref<BaseGameScene>(curGameScene);
    mCurAudioClip = std::move(curAudioClip);
    if (!mGroupButton) return;
    // A child's position in the group is its SettingsType value, so the children must stay in the
    // order of the enum; moving one in the scene makes the filter act on the wrong button. Without
    // a list every known type is shown, while an empty list hides them all. Children past
    // DeleteAllData are hidden.
    for (int k = 0; k < mGroupButton->childCount(); ++k) {
        const auto type = static_cast<T>(k);
        // 4 is no SettingsType value: its child is never listed.
        const bool listed =
            k != 4 && k <= static_cast<int>(T::DeleteAllData) &&
            (!settingsTypeActiveList ||
             std::find(settingsTypeActiveList->begin(), settingsTypeActiveList->end(), type) !=
                 settingsTypeActiveList->end());
        mGroupButton->GetChild(k)->SetActive(listed);
    }
    // Runs after the loop so that cloud save stays hidden even when the caller's list names it.
    if (auto* cloud = mGroupButton->GetChild(static_cast<int>(T::CloudSave)))
        cloud->SetActive(false);
}

// Only rewrites the three labels from the current state and changes no setting, so it can be
// called at any time. Cloud save reads as on only when the account is signed in and its flag is
// set.
void DialogSettings::_Refresh() {
    auto* account = AccountManager::instance();
    const bool cloudOn = account && account->IsAuthenticated() && account->mIsCloudSave;
    if (mTxtCloud) mTxtCloud->text = L(cloudOn ? "_SETTINGS_CLOUD_ON" : "_SETTINGS_CLOUD_OFF");
    auto* gm = GameManager::instance();
    const bool sound = gm && gm->SOUND_ENABLE();
    if (mTxtSound) mTxtSound->text = L(sound ? "_SETTINGS_MUSIC_ON" : "_SETTINGS_MUSIC_OFF");
    if (mTxtNotification)
        mTxtNotification->text =
            L(NotificationManager::IsNotificationEnabled() ? "_SETTINGS_NOTIFICATION_ON"
                                                           : "_SETTINGS_NOTIFICATION_OFF");
}

// The main menu is tested first and hides the button; a play scene shows it. With neither scene
// live the button keeps its state.
void DialogSettings::ApplyControlSettingsVisibility() {
    auto* gm = GameManager::instance();
    if (!gm || !mBtnControlSettings) return;
    if (gm->MainMenuScene())
        mBtnControlSettings->SetActive(false);
    else if (gm->PlayGameScene())
        mBtnControlSettings->SetActive(true);
}

void DialogSettings::OnEnable() {
    BaseGameDialog::OnEnable();
    if (!mplayerCtrl) mplayerCtrl = Installed<IMenuVideo>::Get();
    _Refresh();
    // Both timers start again on each enable, so reopening the dialog scrolls the list back to its
    // start once more.
    mTimeScroll = kScrollDelay;
    mTimeRefresh = kRefreshSeconds;
    UpperCaseLabel(mBtnEditAge.get());
    UpperCaseLabel(mBtnDeleteData.get());
    UpperCaseLabel(mBtnInterestBasedAds.get());
    ApplyControlSettingsVisibility();
}

// Underage players do not see the button at all. For others the system permission decides the
// colour and whether it can be pressed, while the text follows IsNotificationEnabled.
void DialogSettings::ApplyNotificationLook() {
    if (!mBtnNotification) return;
    if (IsUnderage()) {
        mBtnNotification->SetActive(false);
        return;
    }
    auto* notifications = NotificationManager::instance();
    const bool granted = notifications && notifications->PermissionGranted();
    if (auto* button = mBtnNotification->GetComponent<engine::Button>())
        button->SetInteractable(granted);
    if (mTxtNotification) {
        mTxtNotification->color = granted ? kLabelWhite : kLabelGrey;
        mTxtNotification->text =
            L(NotificationManager::IsNotificationEnabled() ? "_SETTINGS_NOTIFICATION_ON"
                                                           : "_SETTINGS_NOTIFICATION_OFF");
    }
}

void DialogSettings::Start() {
    BaseGameDialog::Start();
    const Age age = CurrentAge();
    const Regime regime = GameConfigs::SavedCountryType();
    SetActive(mBtnGooglePlus.get(), age != Age::underage);
    SetActive(mBtnGameCenter.get(), false);
    // Must follow the SetActive above, because only a visible button should take the selection.
    // activeInHierarchy is also false when a parent is hidden.
    if (mBtnGooglePlus && mBtnGooglePlus->activeInHierarchy())
        if (auto* events = engine::EventSystem::current())
            events->SetSelectedGameObject(mBtnGooglePlus.get());
    ApplyControlSettingsVisibility();
    SetActive(mBtnGameVersion.get(), false);
    UpperCaseLabel(mBtnEditAge.get());
    SetActive(mBtnDeleteData.get(), false);
    const bool ads = SettingsVisibility::InterestBasedAdsShown(regime, age);
    SetActive(mBtnInterestBasedAds.get(), ads);
    if (ads) UpperCaseLabel(mBtnInterestBasedAds.get());
    SetActive(mBtnGraphicSettings.get(), true);
    SetActive(mBtnFilter.get(), false);
    ApplyNotificationLook();
    SetActive(mBtnInvite.get(), false);
    // InterestBasedAdsShown already returns false in these cases; this keeps the button hidden for
    // them even if that rule is widened.
    if (age == Age::underage || regime == Regime::coppa)
        SetActive(mBtnInterestBasedAds.get(), false);
    SetActive(btnHelpCenter.get(), true);
    SetActive(btnSupport.get(), false);
    SetActive(mBtnSendMessage.get(), false);
    // Comes last because it counts the buttons left active by the steps above; a button switched
    // afterwards would leave the list with the wrong height.
    FitListToButtons();
}

void DialogSettings::FitListToButtons() {
    auto* grid = mGroupButton ? mGroupButton->GetComponent<engine::GridLayoutGroup>() : nullptr;
    if (!grid) return;
    int shown = 0;
    // Each active child adds 1. activeSelf ignores the parents, so the count is right even while
    // the group itself is hidden.
    for (int k = 0; k < mGroupButton->childCount(); ++k)
        shown += mGroupButton->GetChild(k)->activeSelf();
    // At least one column, since the next line divides by it. That division rounds up: 7 buttons
    // in 2 columns give (7 + 2 - 1) / 2 = 4 rows.
    const int columns = std::max(1, grid->constraintCount);
    const int rows = (shown + columns - 1) / columns;
    // Four rows need four cell heights and three gaps plus the padding. The max keeps an empty
    // list from subtracting a gap.
    mGroupButton->rect().sizeDelta.y = static_cast<float>(grid->padding.vertical()) +
                                       rows * grid->cellSize.y +
                                       std::max(0, rows - 1) * grid->spacing.y;
}

void DialogSettings::Update() {
    BaseGameDialog::Update();
    if (!issetnavigation) {
        if (auto* nav = ControlNavigationHandler::Instance()) nav->SetNewStateName(gameObject());
        issetnavigation = true;
    }
    const float dt = engine::Time::deltaTime();
    // Fires once: after the scroll the timer is at or below zero and this block stays idle until
    // OnEnable sets it again.
    if (mTimeScroll > 0) {
        mTimeScroll -= dt;
        if (mTimeScroll <= 0 && mScrollView) mScrollView->MoveToStart(kScrollSeconds);
    }
    // Unlike the scroll timer this one sets itself again, so changes made outside the dialog, such
    // as a sign-in, reach the labels while it is open.
    if (mTimeRefresh > 0) {
        mTimeRefresh -= dt;
        if (mTimeRefresh <= 0) {
            mTimeRefresh = kRefreshSeconds;
            _Refresh();
        }
    }
}

void DialogSettings::OnClickClose() {
    OnCloseClicked(std::vector<std::string>{"true", "Settings", BUTTON_ACTION_CLOSE});
}

void DialogSettings::OnClickSound() {
    auto* gm = GameManager::instance();
    if (!gm) return;
    // The new state is worked out once, before saving, and everything below uses it, so the label,
    // the music and the video agree.
    const bool on = !gm->SOUND_ENABLE();
    gm->SaveSoundSetting(on);
    if (mTxtSound) mTxtSound->text = L(on ? "_SETTINGS_MUSIC_ON" : "_SETTINGS_MUSIC_OFF");
    // Turning sound on starts music only when Preconfigure supplied a clip; turning it off stops
    // whatever music the scene plays.
    if (mCurScene) {
        if (!on)
            mCurScene->StopMusic();
        else if (mCurAudioClip)
            mCurScene->PlayMusic(mCurAudioClip);
    }
    // The call takes a mute flag, hence the inverted value.
    if (mplayerCtrl) mplayerCtrl->SetAudioTrackMute(0, !on);
    _Refresh();
}

void DialogSettings::OnNotificationTogglePressed() {
    auto* notifications = NotificationManager::instance();
    if (!notifications) return;
    // Flips the player's own choice first. The push step below asks IsNotificationEnabled instead,
    // so it has to run after this to see the new state.
    notifications->SetAllowNotification(!NotificationManager::isUserAllowNotification());
    if (auto* push = FirebaseManager::instance()) {
        // The push registration follows the result: enabled sets the token and subscribes the
        // topics, disabled undoes both.
        if (NotificationManager::IsNotificationEnabled()) {
            push->SetToken();
            push->SubscribeTopics();
        } else {
            push->ClearToken();
            push->UnsubscribeAll();
        }
    }
    if (mTxtNotification)
        mTxtNotification->text =
            L(NotificationManager::IsNotificationEnabled() ? "_SETTINGS_NOTIFICATION_ON"
                                                           : "_SETTINGS_NOTIFICATION_OFF");
}

void DialogSettings::OnClickChangeAge() {
    if (auto* keypad = Open(mPrefabDialogAgeGate, "")) {
        // Indirect closing and the back key are both turned off, so the age dialog has to be left
        // through its own controls.
        keypad->SetCanBeClosedIndirectly(false);
        keypad->SetCanBeClosedByPhysicalBackBtn(false);
    }
}

void DialogSettings::OnButtonGraphicsSettingsPressed() {
    Open(mPrefabDialogGraphicSettings, "");
}

// The two supported input modes have different dialogs; in any other mode the press does nothing.
void DialogSettings::OnClickControl() {
    if (GameInputController::currentInputMode == InputMode::HANDHELD)
        Open(mPrefabDialogControllerMapping, "");
    else if (GameInputController::currentInputMode == InputMode::TOUCH)
        Open(mPrefabDialogControl, "");
}

void DialogSettings::OnGameVersionButtonSelected() {
    Open(mPrefabDialogSelectGameVersion, "");
}

void DialogSettings::AskForConnection(std::function<void()> retry) {
    auto* network = NetworkManager::instance();
    auto* gm = GameManager::instance();
    if (!gm) return;
    // NetworkManager holds one retry at a time, so a newer request replaces an older one. It is
    // set before the dialog is created so that it is in place when the player's answer reaches
    // OnConnectionRetry.
    if (network) network->onRetryCallback = [retry](bool) { retry(); };
    gm->CreateNoInternetDialog(
        "",
        [](const std::string& data) {
            if (auto* n = NetworkManager::instance()) n->OnConnectionRetry(data);
        },
        nullptr, true);
}

// The bool is not read. A retry enters this same method again, so the connection is tested afresh
// and the player is asked again if it is still down.
void DialogSettings::OnClickInformation(bool) {
    if (NetworkManager::IsConnect()) {
        Open(mPrefabDialogInformation, "");
    } else {
        engine::Ref<DialogSettings> self(this);
        AskForConnection([self] {
            if (self) self->OnClickInformation(true);
        });
    }
}

void DialogSettings::OnClickHelpCenter(bool) {
    if (NetworkManager::IsConnect()) {
        if (auto* support = ZendeskManager::instance())
            support->OpenHelpCenter(HelpCenterWindow::none);
    } else {
        engine::Ref<DialogSettings> self(this);
        AskForConnection([self] {
            if (self) self->OnClickHelpCenter(true);
        });
    }
}

void DialogSettings::OnClickTolvoShopButton() {
    if (auto* web = WebviewManager::instance()) {
        const std::string link = web->LinkTolvoShop();
        // The address comes from WebviewManager rather than from this code, so anything but https
        // is logged and not opened. The sound below plays either way.
        if (engine::net::IsHttps(link))
            engine::Application::OpenURL(link);
        else
            engine::Log::Error("[DialogSettings] the shop link is not https: not opened");
    }
    PlayOpenSound();
}

void DialogSettings::OnDeleteAllData() {
    CorvaneDebug::Log("[DialogSettings] OnDeleteAllData");
}

// ---- the ad and tracking choice

void DialogSettings::OnInterestBasedAds() {
    showAdvertisingConsent();
}

void DialogSettings::showAdvertisingConsent() {
    BaseGameDialog* dialog = Open(_PrefabCustomizeData, "setting");
    if (!dialog) return;
    dialogCustomizeData = engine::Ref<BaseGameDialog>(dialog);
    dialog->SetCanBeClosedByPhysicalBackBtn(false);
    dialog->SetCanBeClosedIndirectly(false);
    // Worked out when the dialog opens and kept by the closure, so the path taken on closing does
    // not depend on later changes. Midage players under ccpa go through ShowConfirmation; everyone
    // else goes straight to ShowRestart.
    const bool confirm =
        CurrentAge() == Age::midage && GameConfigs::SavedCountryType() == Regime::ccpa;
    engine::Ref<DialogSettings> self(this);
    dialog->closeAction = [self, confirm](const std::string& data) {
        if (!self) return;
        if (confirm)
            self->ShowConfirmation(data);
        else
            self->ShowRestart(data);
    };
}

// Both callers come here only after at least one stored choice really changed, so closing the
// dialog with the same choices shows no notice.
void DialogSettings::ConsentChanged() {
    GameConfigs::SetConsentUpdated(true);
    engine::Prefs::Save();
    if (auto* gm = GameManager::instance())
        gm->CreateConfirmationDialogNoButton("", "", L("LEGAL_AD_SETTING_PREFERENCE_CHANGE"),
                                             static_cast<int>(engine::TextAnchor::UpperCenter));
}

void DialogSettings::ShowConfirmation(const std::string& data) {
    const auto choices = Choices(data);
    if (!choices) return;
    const auto [g, t] = *choices;
    // A zero stands for the restricted choice: generic ads or anonymous tracking. "1_0_setting"
    // therefore asks for confirmation first and stores nothing here, while "0_0_setting" is stored
    // below without a question. Data without two numbers is ignored.
    if (g != 0 || t != 0) {
        BaseGameDialog* dialog = Open(_PrefabCCPAConfirmation, data);
        if (!dialog) return;
        dialogCCPAConfirmation = engine::Ref<BaseGameDialog>(dialog);
        dialog->SetCanBeClosedByPhysicalBackBtn(false);
        dialog->SetCanBeClosedIndirectly(false);
        engine::Ref<DialogSettings> self(this);
        // The second dialog's result decides, not the data it was opened with: ShowRestart stores
        // it, or goes back to the first dialog.
        dialog->closeAction = [self](const std::string& result) {
            if (self) self->ShowRestart(result);
        };
        return;
    }
    bool changed = false;
    if (!GameConfigs::IsAdTypeGeneric()) {
        GameConfigs::SetIsAdTypeGeneric(true);
        changed = true;
    }
    if (!GameConfigs::IsAnonymousTracking()) {
        GameConfigs::SetIsAnonymousTracking(true);
        changed = true;
    }
    if (changed) ConsentChanged();
}

// Takes the closing result of either dialog. A result with "setting" or the positive action in it
// carries the choices, the back action reopens the first dialog, and anything else leaves the
// stored values alone.
void DialogSettings::ShowRestart(const std::string& data) {
    if (data.empty()) return;
    if (data.find("setting") != std::string::npos ||
        data.find(BUTTON_ACTION_POSITIVE_DEFAULT) != std::string::npos) {
        // A bare action name has "BUTTON" before its first underscore and holds no numbers to
        // store.
        if (data.substr(0, data.find('_')) == "BUTTON") return;
        const auto choices = Choices(data);
        if (!choices) return;
        // "0_1_setting" means generic ads and tracking that is not anonymous. If both stored
        // values are true, only the tracking value is written, and the notice appears once.
        const bool generic = choices->first == 0;
        const bool anonymous = choices->second == 0;
        bool changed = false;
        if (generic != GameConfigs::IsAdTypeGeneric()) {
            GameConfigs::SetIsAdTypeGeneric(generic);
            changed = true;
        }
        if (anonymous != GameConfigs::IsAnonymousTracking()) {
            GameConfigs::SetIsAnonymousTracking(anonymous);
            changed = true;
        }
        if (changed) ConsentChanged();
    } else if (data == BUTTON_ACTION_BACK) {
        // Opens the choice again with a new closeAction, so the player can go back and forth any
        // number of times.
        showAdvertisingConsent();
    }
}

// ---- the support mail

void DialogSettings::OnClickSendMessage(bool) {
    if (NetworkManager::IsConnect()) {
        OnClickSendMail();
    } else {
        engine::Ref<DialogSettings> self(this);
        AskForConnection([self] {
            if (self) self->OnClickSendMessage(true);
        });
    }
    PlayOpenSound();
}

void DialogSettings::OnClickSendMail() {
    auto* gm = GameManager::instance();
    if (!gm) return;
    DialogLoading* loading = gm->CreateLoadingDialog("", L("_DIALOG_LOADING"), nullptr);
    // The loading dialog is kept in a static slot of GameManager so that the callback can close it
    // without needing this dialog.
    GameManager::mLoadingDialog = engine::Ref<DialogLoading>(loading);
    if (loading) loading->SetActiveButton(false);
    engine::Ref<DialogSettings> self(this);
    gm->AndroidOpenEmailApp([self](const std::string& advertisingId) {
        // Done before the test of self: the loading dialog must go away even when the settings
        // dialog has been closed in the meantime.
        if (auto* dialog = GameManager::mLoadingDialog.get()) dialog->FinishedLoading("");
        GameManager::mLoadingDialog = {};
        if (self) self->OpenEmailApp(advertisingId);
    });
}

void DialogSettings::OpenEmailApp(const std::string& advertisingId) {
    SupportMail::Facts facts;
    facts.gameName = GameConfigs::gameName;
    // Without the SDK the player ID stays empty and the mail is still offered.
    if (auto* backend = CorvaneSDK::instance()) facts.playerId = backend->playerID();
    facts.deviceModel = engine::SystemInfo::deviceModel();
    facts.operatingSystem = engine::SystemInfo::operatingSystem();
    facts.gameVersion = GameConfigs::GameClientVersion;
    facts.advertisingId = advertisingId;
    // Underage players have their own category key in the settings file, so their mails can carry
    // a different category.
    facts.category =
        Setting(IsUnderage() ? SupportMail::kCategoryUnderageKey : SupportMail::kCategoryKey);
    // After the callback above the slot is already empty and this does nothing; it matters when
    // the method is called by another route.
    if (auto* dialog = GameManager::mLoadingDialog.get()) dialog->FinishedLoading("");
    GameManager::mLoadingDialog = {};
    const auto link = SupportMail::Link(Setting(SupportMail::kAddressKey), facts);
    // Without a plain address there is no link, so the failure is logged and no mail app is
    // opened.
    if (!link) {
        engine::Log::Error(std::string("[DialogSettings] the settings file's \"") +
                           SupportMail::kAddressKey +
                           "\" is missing or not a plain address: no mail opened");
        return;
    }
    engine::Application::OpenURL(*link);
}

// ---- dormant buttons

void DialogSettings::OnClickInvite(bool) {
    if (NetworkManager::IsConnect()) {
        OnInviteClick();
    } else if (auto* gm = GameManager::instance()) {
        engine::Ref<DialogSettings> self(this);
        // Uses the same single retry slot as AskForConnection, but shows the dialog that also
        // mentions signing in.
        if (auto* network = NetworkManager::instance())
            network->onRetryCallback = [self](bool) {
                if (self) self->OnClickInvite(true);
            };
        gm->CreateNoInternetSignInRequiredDialog(
            [](const std::string& data) {
                if (auto* n = NetworkManager::instance()) n->OnConnectionRetry(data);
            },
            nullptr, "SignInFB", true);
    }
    PlayOpenSound();
}

void DialogSettings::OnInviteClick() {
    ShareSheet::ShareText(CorvaneSDK::GenerateLinkInviteFriend());
}

void DialogSettings::OnClickCloud() {
    auto* services = ServicesManager::instance();
    auto* account = AccountManager::instance();
    // Only a signed-in account with a valid token can switch cloud save. Otherwise an online
    // player is asked to sign in, and an offline one gets the connection dialog, whose retry goes
    // through all these tests again.
    if (account && account->IsAuthenticated() && services && services->isAccessTokenValid()) {
        account->mIsCloudSave = !account->mIsCloudSave;
        _Refresh();
        return;
    }
    if (NetworkManager::IsConnect()) {
        if (services) services->ShowRequiredSignIn();
        return;
    }
    if (auto* gm = GameManager::instance()) {
        engine::Ref<DialogSettings> self(this);
        if (auto* network = NetworkManager::instance())
            network->onRetryCallback = [self](bool) {
                if (self) self->OnClickCloud();
            };
        gm->CreateNoInternetSignInRequiredDialog(
            [](const std::string& data) {
                if (auto* n = NetworkManager::instance()) n->OnConnectionRetry(data);
            },
            nullptr, "", true);
    }
}

void DialogSettings::checkCallbackFromGameCenter() {
    if (auto* gm = GameManager::instance()) gm->CreateEnableGameCenterDialog(true);
}
