/*
 * Keeps one manager alive across scene loads and serves the common dialogs, the stored counters
 * and settings, and the check for a newly installed version. Dialog creation follows one path:
 * find the scene's opener, let it open a template, cast the result to the expected type, then fill
 * in texts and actions. Confirmations opened through OpenConfirmation share one remembered
 * reference, so a new one first finishes the old. Counters live in the preference store, while
 * HasShowedRateUsDialog lives in memory and lasts for the run. A detected update resets both kinds
 * before the app-opened event goes out.
 */
#include "framework/GameManager.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "framework/AnalyticsCounters.h"
#include "framework/CorvaneDebug.h"
#include "framework/Dialog2Buttons.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogLoading.h"
#include "framework/DialogOpener.h"
#include "framework/FrameworkSeams.h"
#include "framework/GameConfigs.h"
#include "framework/MyLocalizationManager.h"
#include "framework/StringFormat.h"

namespace {
std::string LoadKey(const std::string& key) {
    return MyLocalizationManager::LoadKey(key);
}
}  // namespace

// ---- life cycle

void GameManager::Awake() {
    CorvaneMonoSingleton<GameManager>::Awake();
    // Only the object held in _instance goes on; a duplicate must not make its own hierarchy
    // persistent.
    if (_instance.get() != this) return;
    // Naming the root keeps the whole hierarchy, including the parents of this object.
    engine::DontDestroyOnLoad(gameObject()->root());
}

void GameManager::OnEnable() {
    // A duplicate removes itself at the end of the frame and does no work meanwhile.
    if (instance() != this) return;
    // An update starts the rating and newsletter offers afresh, so a user who rated an earlier
    // version can be asked again. The check also stores the new version, so this block runs once
    // for each increase.
    if (CheckIfGameHasBeenUpdated()) {
        engine::Prefs::SetInt(kEmailCollectionCountPref, 0);
        engine::Prefs::SetInt(kHasRatedPref, 0);
        HasShowedRateUsDialog = false;
        engine::Prefs::SetInt(kRateUsCountPref, 0);
    }
    // Invoked after the resets, so a listener that reads the counters sees the values for the new
    // version.
    FrameworkEvents::appOpened.Invoke();
    if (auto* world = engine::World::Current()) {
        // Remembered so that OnDisable can tell whether the listener id still belongs to the
        // current world.
        listenedWorld_ = world;
        // The lambda holds a Ref and tests it, so a scene load reported after the manager is gone
        // does nothing.
        sceneLoadedListener_ = world->sceneLoaded.AddListener(
            [self = engine::Ref<GameManager>(this)](engine::Scene* s, engine::LoadSceneMode m) {
                if (self) self->OnSceneLoaded(s, m);
            });
    }
}

void GameManager::OnDisable() {
    // The id has meaning only in the world that issued it. When another world is current, the old
    // pointer is compared but not followed, since the object behind it may no longer exist.
    if (listenedWorld_ && listenedWorld_ == engine::World::Current())
        listenedWorld_->sceneLoaded.RemoveListener(sceneLoadedListener_);
    // With both fields cleared, another OnDisable without an OnEnable in between removes nothing.
    listenedWorld_ = nullptr;
    sceneLoadedListener_ = 0;
}

void GameManager::Start() {
    if (instance() != this) return;
    LoadSoundSetting();
    // The flag belongs to GameConfigs, not to this object, so a configuration loaded earlier by
    // other code is not loaded again.
    if (!GameConfigs::configLoaded) {
        GameConfigs::LoadConfig();
        engine::Log::Info("GameManager: configuration loaded");
    } else {
        engine::Log::Info("GameManager: configuration already loaded");
    }
}

void GameManager::OnSceneLoaded(engine::Scene*, engine::LoadSceneMode) {
    // Replaces the opener of the previous scene. When the search finds none the reference becomes
    // empty, and DIALOG_OPENER searches again at the next request.
    mDialogOpener = engine::Ref<DialogOpener>(engine::FindObjectOfType<DialogOpener>());
}

// ---- sound

void GameManager::SaveSoundSetting(bool enable) {
    soundSetting = enable;
    engine::Prefs::SetInt(soundPref, enable ? 1 : 0);
    engine::Prefs::Save();
}

void GameManager::LoadSoundSetting() {
    // A missing entry reads as on. A stored value other than 1 reads as off.
    soundSetting = engine::Prefs::GetInt(soundPref, 1) == 1;
}

// ---- scenes

DialogOpener* GameManager::DIALOG_OPENER() {
    // The search runs only while no live opener is remembered, so repeated calls are cheap once
    // one is found.
    if (!mDialogOpener)
        mDialogOpener = engine::Ref<DialogOpener>(engine::FindObjectOfType<DialogOpener>());
    return mDialogOpener.get();
}

DialogOpener* GameManager::FindOpener() {
    return DIALOG_OPENER();
}

// The splash scene is not considered, and the result is null when none of the other three is held.
BaseGameScene* GameManager::CurrenetScene() const {
    if (_chooseGameScene) return _chooseGameScene.get();
    if (_mainMenuScene) return _mainMenuScene.get();
    return _playGameScene.get();
}

// ---- counters and rate-us

int GameManager::RateUsCount() const {
    return engine::Prefs::GetInt(kRateUsCountPref, 0);
}
void GameManager::SetRateUsCount(int value) {
    engine::Prefs::SetInt(kRateUsCountPref, value);
}
bool GameManager::HasRated() const {
    return engine::Prefs::GetInt(kHasRatedPref, 0) > 0;
}
void GameManager::SetHasRated(bool value) {
    engine::Prefs::SetInt(kHasRatedPref, value ? 1 : 0);
}
int GameManager::DialogSubscribeShownCount() const {
    return engine::Prefs::GetInt(kEmailCollectionCountPref, 0);
}
void GameManager::SetDialogSubscribeShownCount(int value) {
    engine::Prefs::SetInt(kEmailCollectionCountPref, value);
}

bool GameManager::ShouldShowRateUsDialog(RateUsPlacement placement) {
    // Either mark ends the matter: the rated flag holds across runs, the other for this run.
    if (HasRated() || HasShowedRateUsDialog) return false;
    const int n = AnalyticsCounters::AppOpenCount();
    const int c = RateUsCount();
    // With no offer made yet, the main menu asks at open count 2, not at 3, and again from 4 on.
    // After one offer (c is 1) it asks only at 2. Cloud save asks from 3 on, whatever the offer
    // count.
    if (n >= 4 && c == 0) return true;
    if (placement == RateUsPlacement::CloudSave) return n >= 3;
    return n == 2;
}

void GameManager::OpenAppStore_Review(const std::string&) {
    // Set on the way to the store, so the flag records that the user was sent there, not that a
    // rating was left.
    SetHasRated(true);
    engine::Application::OpenURL(std::string(kStoreReviewLink) + engine::Application::identifier());
}

// ---- update check

int GameManager::GetVersionInNumber(const std::string& v) {
    // "1.2.10" gives 1210 but "2.0" gives 20, so these numbers do not sort as versions do; use
    // CompareVersions for order.
    if (v.empty()) return 1;
    std::string digits;
    for (char c : v)
        if (c != '.') digits += c;
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A number too large for int is held at the largest int.
    if (ec == std::errc::result_out_of_range) return std::numeric_limits<int>::max();
    // The whole text must be a number: "1.2-beta" becomes "12-beta", parsing stops at the dash,
    // and the result is 0. A text of dots alone also gives 0.
    if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
    return value;
}

namespace {
// The dot-separated numbers of a version text; a part's leading digits make its number (none
// gives 0), so "1.2-beta" reads as 1.2.
std::vector<uint64_t> VersionParts(const std::string& v) {
    std::vector<uint64_t> parts;
    size_t start = 0;
    // The test includes the end position, so an empty text or one ending in a dot still yields a
    // last part of 0: "1." gives 1 and 0.
    while (start <= v.size()) {
        size_t dot = v.find('.', start);
        std::string part =
            v.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        uint64_t n = 0;
        for (char c : part) {
            if (c < '0' || c > '9') break;
            // The cap keeps n * 10 + 9 far inside 64 bits, however many digits follow. Parts above
            // the cap therefore compare as equal.
            n = std::min<uint64_t>(n * 10 + static_cast<uint64_t>(c - '0'), 1000000000000ULL);
        }
        parts.push_back(n);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}
}  // namespace

int GameManager::CompareVersions(const std::string& a, const std::string& b) {
    auto pa = VersionParts(a), pb = VersionParts(b);
    const size_t n = std::max(pa.size(), pb.size());
    pa.resize(n, 0);
    pb.resize(n, 0);
    // The first pair that differs decides. For "1.10" and "1.9" the first parts match, then 10
    // against 9 gives 1, where a text comparison would say the opposite.
    for (size_t i = 0; i < n; ++i)
        if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
    return 0;
}

bool GameManager::CheckIfGameHasBeenUpdated() {
    const std::string installed = engine::Application::version();
    // Without a stored entry the default "1.0.0" is used, so a first run of version 1.2 counts as
    // an update and a first run of 1.0.0 does not.
    const std::string stored = engine::Prefs::GetString(kLastVersionPref, kDefaultLastVersion);
    // A lower installed version leaves the stored one alone. After going from 2.0 back to 1.9 the
    // store still says 2.0, so returning to 2.0 is not an update.
    if (CompareVersions(stored, installed) >= 0) return false;
    CorvaneDebug::Log(StringFormat("[GameManager] updated from {0} to {1}", stored, installed));
    engine::Prefs::SetString(kLastVersionPref, installed);
    // Stays set for the life of this object, while a second call returns false because the stored
    // version now matches.
    _hasJusBeenUpdated = true;
    return true;
}

// ---- device

std::string GameManager::getIP() {
    auto addresses = engine::Network::HostAddresses();
    return addresses.empty() ? std::string() : addresses.back();
}

void GameManager::SetAdsIdPlugin(AdsIdPlugin plugin) {
    AdsIdPlugin::Install(std::move(plugin));
}

void GameManager::AndroidOpenEmailApp(std::function<void(const std::string&)> onDone) {
    // One request runs at a time. A new call stops the one in progress, whose onDone is then not
    // called.
    if (_openMailCorou) StopCoroutine(_openMailCorou);
    _openMailCorou = StartCoroutine(AndroidRequestAdsIDIE(std::move(onDone)));
}

engine::Routine GameManager::AndroidRequestAdsIDIE(std::function<void(const std::string&)> onDone) {
    AdsIdPlugin plugin = AdsIdPlugin::Installed();
    // Either function of the plugin may be empty. Without GetCurUserAdsID the answer is "", the
    // loop is skipped and onDone receives "".
    if (plugin.GetUserAdsID) plugin.GetUserAdsID();
    std::string answer = plugin.GetCurUserAdsID ? plugin.GetCurUserAdsID() : std::string();
    // Asks once per frame while the plugin reports that it is still working. Any other answer ends
    // the wait, an empty one included.
    while (answer == kAdsIdExecuting) {
        co_await engine::NextFrame();
        answer = plugin.GetCurUserAdsID ? plugin.GetCurUserAdsID() : std::string();
    }
    // Cleared before the callback, so an onDone that starts another request does not try to stop
    // the coroutine it is running in.
    _openMailCorou = 0;
    if (onDone) onDone(answer);
}

// ---- the factory

BaseGameDialog* GameManager::Open(DialogOpener* opener, const engine::Prefab& dialogTemplate,
                                  const std::string& data) {
    // The null travels through As, so a factory method without an opener returns null as well.
    if (!opener) return nullptr;
    return opener->OpenDialog(dialogTemplate, data);
}

namespace {
// Null passes through without a log; only a dialog of the wrong type is logged. The dynamic cast
// also reaches an interface such as ISubscribeDialog that BaseGameDialog itself need not know.
template <class T>
T* As(BaseGameDialog* dialog) {
    if (!dialog) return nullptr;
    auto* typed = dynamic_cast<T*>(dialog);
    if (!typed) CorvaneDebug::LogError("Dialog is null");
    return typed;
}
void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
    // A template may leave a label out; its text is then dropped.
    if (label) label->text = text;
}
// The buttons of the no-internet questions: try again, or cancel (also by the close button).
void TryAgainOrCancel(Dialog2Buttons& dialog, TextAction onTryAgain, TextAction onCancel,
                      bool closeWithEscape) {
    SetText(dialog.txtButtonNameNegative, LoadKey("_DIALOG_BUTTON_CANCEL"));
    SetText(dialog.txtButtonNamePositive, LoadKey("_DIALOG_BUTTON_TRY_AGAIN"));
    // An empty action leaves whatever the dialog already has in place.
    if (onTryAgain) dialog.positiveAction = std::move(onTryAgain);
    if (onCancel) {
        // Copied here and moved on the next line; the order matters because both actions need the
        // same callable.
        dialog.negativeAction = onCancel;
        dialog.closeAction = std::move(onCancel);
    }
    dialog.ActiveCloseButton(true);
    dialog.SetCanBeClosedByPhysicalBackBtn(closeWithEscape);
}
}  // namespace

Dialog2Buttons* GameManager::CreateYesNoDialog(
    const std::string& customData, const std::string& title, const std::string& content,
    const std::string& PositiveButtonName, const std::string& NegativeButtonName,
    TextAction onPositiveButtonClicked, TextAction onNegativeButtonClicked, bool showCloseButton,
    bool closeWithEscape, TextAction onCloseButtonClicked) {
    // customData does two jobs: the value of kUseDialog2Options selects the other template, and
    // the same text is handed to the opened dialog.
    const engine::Prefab& tpl =
        customData == kUseDialog2Options ? templateDialog2Options : m2ButtonsDialog;
    auto* dialog = As<Dialog2Buttons>(Open(FindOpener(), tpl, customData));
    if (!dialog) return nullptr;
    SetText(dialog->txtTitle, title);
    SetText(dialog->txtContent, content);
    SetText(dialog->txtButtonNamePositive, PositiveButtonName);
    SetText(dialog->txtButtonNameNegative, NegativeButtonName);
    // Only actions that were given are assigned, so the dialog keeps its own behaviour for the
    // rest.
    if (onPositiveButtonClicked) dialog->positiveAction = std::move(onPositiveButtonClicked);
    if (onNegativeButtonClicked) dialog->negativeAction = std::move(onNegativeButtonClicked);
    if (onCloseButtonClicked) dialog->closeAction = std::move(onCloseButtonClicked);
    dialog->ActiveCloseButton(showCloseButton);
    dialog->SetCanBeClosedByPhysicalBackBtn(closeWithEscape);
    return dialog;
}

Dialog2Buttons* GameManager::CreateNoInternetDialog(const std::string& customData,
                                                    TextAction onPositiveButtonClicked,
                                                    TextAction onNegativeButtonClicked,
                                                    bool closeWithEscape) {
    DialogOpener* opener = FindOpener();
    if (!opener) {
        CorvaneDebug::LogError("Dialog Opener is null");
        return nullptr;
    }
    auto* dialog = As<Dialog2Buttons>(Open(opener, m2ButtonsDialog, customData));
    // Null means either that nothing opened, which As does not log, or that the type was wrong,
    // which it has logged already.
    if (!dialog) {
        CorvaneDebug::LogError("Dialog is null");
        return nullptr;
    }
    SetText(dialog->txtTitle, LoadKey("_DIALOG_TITLE_NO_INTERNET"));
    SetText(dialog->txtContent, LoadKey("_DIALOG_CONTENT_NO_INTERNET"));
    TryAgainOrCancel(*dialog, std::move(onPositiveButtonClicked),
                     std::move(onNegativeButtonClicked), closeWithEscape);
    return dialog;
}

DialogConfirmation* GameManager::CreateNoInternetDialog(TextAction confirmAction) {
    // Opened directly and not through OpenConfirmation, so it neither finishes the remembered
    // confirmation nor becomes the remembered one.
    auto* dialog = As<DialogConfirmation>(Open(FindOpener(), mConfirmDialog, ""));
    if (!dialog) return nullptr;
    SetText(dialog->txtTitle, LoadKey("_DIALOG_TITLE_NO_INTERNET"));
    SetText(dialog->txtContent, LoadKey("_DIALOG_CONTENT_NO_INTERNET"));
    SetText(dialog->txtPositiveButton, LoadKey("_DIALOG_BUTTON_TRY_AGAIN"));
    if (confirmAction) dialog->confirmAction = std::move(confirmAction);
    return dialog;
}

Dialog2Buttons* GameManager::CreateNoInternetSignInRequiredDialog(
    TextAction onPositiveButtonClicked, TextAction onNegativeButtonClicked,
    const std::string& customData, bool closeWithEscape) {
    auto* dialog = As<Dialog2Buttons>(Open(FindOpener(), m2ButtonsDialog, customData));
    if (!dialog) return nullptr;
    // The Android text is the default; "SignInFB" and "OnlyInternetRequired" select the other two.
    std::string content = "_DIALOG_CONTENT_NO_INTERNET_SIGN_IN_REQUIRED_ANDROID";
    if (customData == "SignInFB")
        content = "_DIALOG_CONTENT_NO_INTERNET_SIGN_IN_REQUIRED_FB";
    else if (customData == "OnlyInternetRequired")
        content = "_DIALOG_CONTENT_NO_INTERNET_SIGN_IN_REQUIRED_IOS";
    SetText(dialog->txtTitle, LoadKey("_DIALOG_CONTENT_NO_INTERNET_SIGN_IN_REQUIRED"));
    SetText(dialog->txtContent, LoadKey(content));
    TryAgainOrCancel(*dialog, std::move(onPositiveButtonClicked),
                     std::move(onNegativeButtonClicked), closeWithEscape);
    return dialog;
}

DialogLoading* GameManager::CreateLoadingDialog(const std::string& customData,
                                                const std::string& title,
                                                TextAction onCancelAction) {
    auto* dialog = As<DialogLoading>(Open(FindOpener(), mLoadingWaitingDialog, customData));
    if (!dialog) return nullptr;
    SetText(dialog->txtTitle, title);
    if (onCancelAction) dialog->loadingCancelAction = std::move(onCancelAction);
    // The back key must not dismiss a wait in progress. The dialog is not stored in
    // mLoadingDialog, so a caller that wants CreateEnableGameCenterDialog to finish it has to set
    // that field.
    dialog->SetCanBeClosedByPhysicalBackBtn(false);
    return dialog;
}

DialogConfirmation* GameManager::OpenConfirmation(const std::string& customData) {
    // Checked before anything is closed, so a missing opener leaves the current confirmation as it
    // is.
    DialogOpener* opener = FindOpener();
    if (!opener) return nullptr;
    // Must come before the new dialog is remembered, or it would finish the new one. It also
    // empties the reference, so a failed open leaves no confirmation remembered.
    onCloseCurrentDialogConfirmation();
    auto* dialog = As<DialogConfirmation>(Open(opener, mConfirmDialog, customData));
    if (dialog) dialogConfirmation = engine::Ref<DialogConfirmation>(dialog);
    return dialog;
}

DialogConfirmation* GameManager::CreateConfirmationDialog(const std::string& customData,
                                                          const std::string& title,
                                                          const std::string& content,
                                                          TextAction confirmAction,
                                                          int contentAnchor) {
    // Tested here as well as in OpenConfirmation so that the log tells a missing opener from a
    // dialog that did not open.
    if (!FindOpener()) {
        CorvaneDebug::LogError("Dialog Opener is null");
        return nullptr;
    }
    auto* dialog = OpenConfirmation(customData);
    if (!dialog) {
        CorvaneDebug::LogError("Dialog is null");
        return nullptr;
    }
    SetText(dialog->txtTitle, title);
    SetText(dialog->txtContent, content);
    // The number is an engine::TextAnchor value cast to int, as CreateEnableGameCenterDialog
    // passes it.
    dialog->setAlignLeft(contentAnchor);
    if (confirmAction) dialog->confirmAction = std::move(confirmAction);
    dialog->SetCanBeClosedByPhysicalBackBtn(false);
    dialog->SetCanBeClosedIndirectly(false);
    return dialog;
}

DialogConfirmation* GameManager::CreateConfirmationDialogNoButton(const std::string& customData,
                                                                  const std::string& title,
                                                                  const std::string& content,
                                                                  int contentAnchor) {
    if (!FindOpener()) {
        CorvaneDebug::LogError("Dialog Opener is null");
        return nullptr;
    }
    auto* dialog = OpenConfirmation(customData);
    if (!dialog) {
        CorvaneDebug::LogError("Dialog is null");
        return nullptr;
    }
    // With the OK and close buttons hidden and the back key and indirect closing off below, the
    // dialog waits for code to end it: onCloseCurrentDialogConfirmation, or the next confirmation
    // opened through OpenConfirmation.
    if (dialog->btnOK) dialog->btnOK->SetActive(false);
    dialog->ActiveCloseButton(false);
    SetText(dialog->txtTitle, title);
    SetText(dialog->txtContent, content);
    dialog->setAlignLeft(contentAnchor);
    dialog->SetCanBeClosedByPhysicalBackBtn(false);
    dialog->SetCanBeClosedIndirectly(false);
    return dialog;
}

DialogConfirmation* GameManager::CreateConfirmationDialogWithCloseButton(
    const std::string& customData, const std::string& title, const std::string& content,
    TextAction confirmAction, TextAction closeAction) {
    auto* dialog = OpenConfirmation(customData);
    if (!dialog) return nullptr;
    // The back key and indirect closing are not touched here, so the dialog's own settings for
    // them apply.
    dialog->ActiveCloseButton(true);
    SetText(dialog->txtTitle, title);
    SetText(dialog->txtContent, content);
    if (confirmAction) dialog->confirmAction = std::move(confirmAction);
    if (closeAction) dialog->closeAction = std::move(closeAction);
    return dialog;
}

DialogConfirmation* GameManager::CreateConfirmationDialog(const std::string& customData,
                                                          const std::string& content,
                                                          bool showHeader,
                                                          TextAction confirmAction) {
    auto* dialog = OpenConfirmation(customData);
    if (!dialog) return nullptr;
    // This only ever hides the header; true leaves it as the template has it.
    if (!showHeader) dialog->SetHeaderVisibility(false);
    SetText(dialog->txtContent, content);
    if (confirmAction) dialog->confirmAction = std::move(confirmAction);
    return dialog;
}

Dialog2Buttons* GameManager::CreateRateUsDialog(TextAction onRateButtonClicked,
                                                TextAction onFeedbackButtonClicked,
                                                TextAction onCloseButtonClicked) {
    // A count above 0 ends the "four or more opens" case of ShouldShowRateUsDialog in later runs,
    // and the flag below makes it answer false for the rest of this one.
    SetRateUsCount(RateUsCount() + 1);
    HasShowedRateUsDialog = true;
    // The product name fills the first placeholder of the translated content. The close button and
    // the back key are both enabled, so the user can leave without choosing.
    auto* dialog = CreateYesNoDialog(
        kRateUsData, LoadKey("_RATE_APP_TITLE"),
        StringFormat(LoadKey("_RATE_APP_CONTENT_ANDROID"), engine::Application::productName()),
        LoadKey("_RATE_APP_CONFIRM"), LoadKey("_RATE_APP_LEAVE_FEEDBACK"),
        std::move(onRateButtonClicked), std::move(onFeedbackButtonClicked), true, true,
        std::move(onCloseButtonClicked));
    if (dialog && dialog->bgNegativeButton)
        dialog->bgNegativeButton->gameObject()->SetActive(false);
    return dialog;
}

BaseGameDialog* GameManager::CreateSubscribeDialog(const std::string&,
                                                   TextAction onSubscribeButtonClicked,
                                                   TextAction onCloseAction) {
    BaseGameDialog* dialog = Open(mDialogOpener.get(), mSubscribeNewsDialog, "");
    // The cast gives access to the subscribe action, while the base pointer is kept for
    // closeAction and for the result.
    auto* subscribe = As<ISubscribeDialog>(dialog);
    if (!subscribe) return nullptr;
    subscribe->SetOnSubscribe(std::move(onSubscribeButtonClicked));
    // Assigned even when empty, unlike in the other factory methods, so an empty action replaces
    // the one the dialog had.
    dialog->closeAction = std::move(onCloseAction);
    // Counted only once a fitting dialog is open, whereas the rating dialog is counted before the
    // attempt.
    SetDialogSubscribeShownCount(DialogSubscribeShownCount() + 1);
    return dialog;
}

bool GameManager::onCloseCurrentDialogConfirmation() {
    // Without an opener the remembered confirmation is kept and false is returned.
    if (!FindOpener() || !dialogConfirmation) return false;
    // The member is emptied before FinishedLoading runs. Code triggered by the finish can then
    // come back here without finishing the same dialog twice, and a confirmation it opens is not
    // forgotten afterwards.
    engine::Ref<DialogConfirmation> previous = dialogConfirmation;
    dialogConfirmation.reset();
    previous->FinishedLoading("");
    return true;
}

void GameManager::CreateEnableGameCenterDialog(bool isSettingMenu) {
    // The loading dialog is finished whatever isSettingMenu says. A local reference keeps it
    // reachable after the shared one is emptied.
    if (auto loading = mLoadingDialog) {
        mLoadingDialog.reset();
        loading->FinishedLoading("");
    }
    // The notice opens only from the settings menu and only while no earlier one is alive. As it
    // goes through CreateConfirmationDialog, it first finishes the confirmation remembered there
    // and takes its place.
    if (!dialogCheckingCallbackGameCenter && isSettingMenu) {
        dialogCheckingCallbackGameCenter = engine::Ref<DialogConfirmation>(CreateConfirmationDialog(
            "", LoadKey("_SIGN_IN_APPLE_ID"), LoadKey("_NOT_ENABLE_GAMECENTER_ON_DEVICE_SETTINGS"),
            nullptr, static_cast<int>(engine::TextAnchor::UpperCenter)));
    }
}

void GameManager::CloseAllLoadingDialogs(const std::string& source) {
    std::vector<engine::Ref<DialogLoading>> open;
    // Held as Refs because closing one dialog may destroy another that is still in this list.
    for (auto* d : engine::FindObjectsOfType<DialogLoading>()) open.emplace_back(d);
    // A close takes only the top dialog: close the highest on the current stack first.
    std::vector<BaseGameDialog*> stack;
    if (auto* scene = BaseGameDialog::CurrentScene()) stack = scene->OpenDialogs();
    auto height = [&stack](const engine::Ref<DialogLoading>& d) {
        // Cast to the base type so that the pointer is compared in the form in which the stack
        // holds it.
        auto it = std::find(stack.begin(), stack.end(), static_cast<BaseGameDialog*>(d.get()));
        // With the stack menu, A, B the heights of A and B are 1 and 2, so B closes before A. A
        // loading dialog that is not on this stack gets -1 and comes last.
        return it == stack.end() ? -1 : static_cast<int>(it - stack.begin());
    };
    // Stable, so dialogs of equal height, such as several at -1, keep the order in which the
    // search returned them.
    std::stable_sort(open.begin(), open.end(),
                     [&](const auto& a, const auto& b) { return height(a) > height(b); });
    // Written before the closes, so the number is what was found, and it appears even when that is
    // 0.
    CorvaneDebug::LogError(
        "SAVELOAD",
        StringFormat("CloseAllLoadingDialogs - Closing {0} active loading dialogs. Called from {1}",
                     open.size(), source));
    for (auto& d : open)
        if (d) d->OnCloseClicked(std::string());
}
