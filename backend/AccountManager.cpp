// The account session: login, the steps after it, sign-out, age, news, forced update, flags.
#include "backend/AccountManager.h"

#include <algorithm>

#include "backend/AccountDialogs.h"
#include "backend/AccountManagerInternal.h"
#include "backend/AccountSettings.h"
#include "backend/CorvaneSDK.h"
#include "backend/ServicesManager.h"
#include "common/Strings.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/Prefs.h"
#include "engine/io/SecretStore.h"
#include "framework/AgeGatePolicy.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogLoading.h"
#include "framework/FrameworkSeams.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/Installed.h"
#include "framework/MyLocalizationManager.h"
#include "framework/NetworkManager.h"
#include "platform/sdk/CountryDetectorAndroid.h"
#include "saves/GameSave.h"

namespace dialogs = account_dialogs;

AccountManager::AccountManager() : cloud_(std::make_unique<Cloud>()) {}
// Defaulted here and not in the header, because destroying the unique_ptr needs the complete Cloud
// type.
AccountManager::~AccountManager() = default;

void AccountManager::Awake() {
    CorvaneMonoSingleton<AccountManager>::Awake();
    if (instance() != this) return;  // a duplicate, on its way out
    // This comes after the duplicate check, so a second manager cannot take over the registration
    // of the live one.
    Installed<ISaveAccount>::Set(this, this);
    InstallControllerConfigOwner();
    // The HTTP client is bound to the current world. With no world it stays null, and NewsUpdateIE
    // then ends before it sends anything.
    if (auto* world = engine::World::Current())
        cloud_->http = std::make_unique<engine::net::Http>(*world);
    GAME_INFO_ID = AccountSettings::Load().gameInfoId;
}

void AccountManager::Start() {
    StartCoroutine(StartIE());
}

// Hands the game id to the backend client at once, then waits for the title list, polling every
// 0.1 s, before it sets up the slot state. mStarted turns true after that, so a manager disabled
// during the wait does not overwrite the stored cloud-save setting with a value it has not read.
engine::Routine AccountManager::StartIE() {
    if (auto* sdk = CorvaneSDK::instance()) {
        sdk->Setup(GAME_INFO_ID);
        // The running session's cheat flag, carried by the save-slot store.
        if (!sdk->cheatEnabledSource) {
            // The client keeps this callback and may call it after the manager is gone; testing
            // the reference first makes it answer false then.
            engine::Ref<AccountManager> self(this);
            sdk->cheatEnabledSource = [self] {
                return self && self->GameSaveManager()->CheatEnabled;
            };
        }
    }
    while (GameConfigs::romNames.empty()) co_await engine::Seconds(0.1);
    // One flag for each slot of each title, so the titles must be loaded before this line. With 3
    // titles the vector holds 3 * kSlotsPerTitle flags.
    mIsDownloadingSaves.assign(
        static_cast<size_t>(kSlotsPerTitle) * GameConfigs::numberRomInBundle(), false);
    // With nothing stored the default 1 turns cloud save on; a stored value other than 1 turns it
    // off.
    mIsCloudSave = engine::Prefs::GetInt(KEY_CLOUD_SAVE, 1) == 1;
    mSaveSlotIndex = -1;
    mStarted = true;
    if (auto* sdk = CorvaneSDK::instance()) sdk->DownloadGameConfigFromServer();
}

// Besides advancing the cloud timers, this starts the version check once the config is loaded and
// a client exists. isCheckingNewVersion blocks a second request while one is pending, and
// newVersionChecked ends the checks after an answer or an error.
void AccountManager::Update() {
    UpdateCloudTimers(static_cast<float>(engine::Time::deltaTime()));
    if (GameConfigs::configLoaded && !isCheckingNewVersion && !newVersionChecked &&
        CorvaneSDK::instance())
        // 3 is the Android platform code, sent on every platform.
        CheckingForceUpdateNewVersion(GameConfigs::gameKey, GameConfigs::GameClientVersion,
                                      static_cast<int>(PlatformOS::Android));
}

void AccountManager::OnDisable() {
    // Only the live instance, once it has read the stored setting, writes it back.
    if (instance() != this || !mStarted) return;
    engine::Prefs::SetInt(KEY_CLOUD_SAVE, mIsCloudSave ? 1 : 0);
    engine::Prefs::Save();
}

// ---- ownership and session

bool AccountManager::IsAuthenticated() const {
    auto* sdk = CorvaneSDK::instance();
    return sdk && sdk->IsAuthenticated();
}

bool AccountManager::IsCloudReachable() {
    return CorvaneSDK::instance() && NetworkManager::IsConnect();
}

std::string AccountManager::GameDataID() const {
    auto* sdk = CorvaneSDK::instance();
    return sdk ? sdk->GameDataID() : std::string();
}

// Shared first step of both logins. A loading dialog that is already open is retitled and loses
// its button, instead of a second one being opened.
void AccountManager::StartLogin() {
    const std::string title = MyLocalizationManager::LoadKey("_DIALOG_TITLE_SIGN_IN_GAME_SERVER");
    if (auto loading = GameManager::mLoadingDialog) {
        if (loading->txtTitle) loading->txtTitle->text = title;
        loading->SetActiveButton(false);
    } else {
        dialogs::OpenRememberedLoading("_DIALOG_TITLE_SIGN_IN_GAME_SERVER");
    }
    // Cloud save is switched on for the login, and the earlier choice is kept so that
    // _OnLoginError can put it back.
    mIsCloudSaveOriginalState = mIsCloudSave;
    mIsCloudSave = true;
}

void AccountManager::LoginGooglePlay(const std::string& authCode) {
    if (authCode.empty()) return;
    StartLogin();
    auto* sdk = CorvaneSDK::instance();
    // StartLogin has already run, so a missing client must go through _OnLoginError, which closes
    // the loading dialog and restores the cloud-save choice.
    if (!sdk) {
        _OnLoginError(LOGIN_GOOGLE_PREFIX, CorvaneSDK::ERR_EXCEPTION, "no backend client");
        return;
    }
    engine::Ref<AccountManager> self(this);
    sdk->AuthenticateGG(
        authCode,
        [self](const TokenResult&) {
            if (self) self->OnLoginSuccess();
        },
        [self](int32_t code, const std::string& message) {
            if (self) self->_OnLoginError(LOGIN_GOOGLE_PREFIX, code, message);
        });
}

void AccountManager::LoginViaGameCenter(const std::string& publicKeyURL,
                                        const std::string& playerID,
                                        const std::string& teamPlayerID,
                                        const std::string& bundleID, const std::string& timestamp,
                                        const std::string& salt, const std::string& signature,
                                        const std::string& playerName) {
    StartLogin();
    auto* sdk = CorvaneSDK::instance();
    if (!sdk) {
        _OnLoginError(LOGIN_GAME_CENTER_PREFIX, CorvaneSDK::ERR_EXCEPTION, "no backend client");
        return;
    }
    engine::Ref<AccountManager> self(this);
    sdk->AuthenticateGameCenter(
        publicKeyURL, playerID, teamPlayerID, bundleID, timestamp, salt, signature, playerName,
        [self](const TokenResult&) {
            if (self) self->OnLoginSuccess();
        },
        [self](int32_t code, const std::string& message) {
            if (self) self->_OnLoginError(LOGIN_GAME_CENTER_PREFIX, code, message);
        });
}

// Runs after either login. It marks the services as signed in, then starts a chain of requests:
// player id, cell list, SyncSave. The success notice does not wait for that chain, so it can be on
// screen while the list is still being fetched or has failed.
void AccountManager::OnLoginSuccess() {
    auto* services = ServicesManager::instance();
    if (services) {
        services->isSigningServer = false;
        services->SetSignInStatus(true);
    }
    mCloudControllerConfig.reset();

    engine::Ref<AccountManager> self(this);
    if (auto* sdk = CorvaneSDK::instance()) {
        sdk->GetUserID_New(
            [self](const std::string& playerId) {
                if (!self) return;
                if (auto* analytics = Installed<IAnalyticsReports>::Get())
                    analytics->UpdateUserProperties(playerId);
                auto* client = CorvaneSDK::instance();
                if (!client) return;
                // The login's list is the first step of its sync.
                self->cloud_->fetching = true;
                // The generation is copied when the request starts. If the counter has moved on
                // when the reply arrives, the reply is out of date and must not replace mListCell:
                // one tagged 4 is dropped once the counter is 5.
                const uint64_t generation = self->cloud_->generation;
                client->GetGameCellList_New(
                    [self, generation](const std::vector<GameCellDownloadDTO>& cells) {
                        if (!self || self->cloud_->generation != generation) return;
                        self->cloud_->fetching = false;
                        self->mListCell = cells;
                        self->SyncSave(false);
                    },
                    [self, generation](int32_t code, const std::string& message) {
                        if (!self) return;
                        // An outdated failure leaves the fetching flag and the sync error alone,
                        // since they may describe a newer fetch, but the dialogs are still cleared
                        // below.
                        if (self->cloud_->generation == generation) {
                            self->cloud_->fetching = false;
                            // No list, or one that does not read: this login's sync failed.
                            engine::Log::Warning("[AccountManager] cell list not fetched: " +
                                                 std::to_string(code) + " " + message);
                            self->mIsNeedUpdateCellList = true;
                            self->_SetSaveSyncingError(ESaveSyncingError::FAILED);
                        }
                        self->HideLoadingAfterLoginConfirm("");
                    });
            },
            [](int32_t code, const std::string& message) {
                engine::Log::Warning("[AccountManager] player id not obtained: " +
                                     std::to_string(code) + " " + message);
            });
    }

    if (services && services->updateButtonStatusAction) services->updateButtonStatusAction(true);
    dialogs::CloseRememberedLoading();
    auto* confirmation = dialogs::OpenNotice("_DIALOG_TITLE_SIGN_IN_GAME_SERVER",
                                             "_DIALOG_CONTENT_SIGNED_IN_SUCCESS");
    mDialogLoginSuccess = engine::Ref<DialogConfirmation>(confirmation);
    // OpenNotice can return null, so the action is attached only to a real dialog. Confirming
    // clears the dialogs first and then raises the flag for the transfer prompt.
    if (confirmation)
        confirmation->confirmAction = [self](const std::string& data) {
            if (!self) return;
            self->HideLoadingAfterLoginConfirm(data);
            self->OnUserLoginConfirmedAction(data);
        };
}

// Undoes StartLogin: cloud save gets its earlier value back and the loading dialog closes before
// the error notice opens. The button callback receives false, where a successful login passes
// true.
void AccountManager::_OnLoginError(const std::string& prefix, int32_t code,
                                   const std::string& message) {
    // The message comes from the server or the transport; the auth code never reaches it.
    engine::Log::Error(prefix + " " + std::to_string(code) + ": " + message);
    auto* services = ServicesManager::instance();
    if (services) services->isSigningServer = false;
    mIsCloudSave = mIsCloudSaveOriginalState;
    dialogs::CloseRememberedLoading();
    dialogs::OpenNotice("_DIALOG_TITLE_SIGN_IN_ERROR", "_DIALOG_CONTENT_SIGN_IN_ERROR_GAME_SERVER");
    if (services && services->updateButtonStatusAction) services->updateButtonStatusAction(false);
}

void AccountManager::HideLoadingAfterLoginConfirm(const std::string&) {
    mDialogLoginSuccess.reset();
    dialogs::CloseRememberedLoading();
}

void AccountManager::OnUserLoginConfirmedAction(const std::string&) {
    IsReadyToPromptForCloudSaveTransfer = true;
}

void AccountManager::SignOutMarquel() {
    if (auto* sdk = CorvaneSDK::instance())
        sdk->ClearToken();
    else
        engine::SecretStore::Delete(CorvaneSDK::TOKEN_STRING);
    // Nothing of the session stays at rest: the refresh token and the expiry go too.
    engine::SecretStore::Delete(CorvaneSDK::TOKEN_REFRESH);
    engine::Prefs::DeleteKey(CorvaneSDK::TOKEN_REFRESH);
    engine::Prefs::DeleteKey(CorvaneSDK::TOKEN_EXPIRE);
    engine::Prefs::Save();
}

void AccountManager::UpdateUserAge(int userAge) {
    auto* sdk = CorvaneSDK::instance();
    if (!sdk) return;
    sdk->UpdateUserAge(
        userAge, [](const int32_t& age) { engine::Log::Info("[AccountManager] age sent"); },
        [](int32_t code, const std::string& message) {
            engine::Log::Warning("[AccountManager] age not sent: " + std::to_string(code) + " " +
                                 message);
        });
}

// ---- age

int AccountManager::UserAge() const {
    return engine::Prefs::GetInt(KEY_USER_AGE, -1);
}

void AccountManager::SetUserAge(int value) {
    engine::Prefs::SetInt(KEY_USER_AGE, value);
}

// The higher limit is tested first, so the second test covers ages from the lower limit to just
// below the higher. A negative age, such as the -1 for none stored, counts as overage. If the
// limits were 16 and 13, then 16 would give overage, 13 to 15 midage and 12 underage.
int AccountManager::AgeType() const {
    const int a = UserAge();
    if (a >= AgeGatePolicy::RESTRICTED_AGE_OVERAGE() || a < 0)
        return static_cast<int>(GameConfigs::TYPE_AGE::overage);
    if (a >= AgeGatePolicy::RESTRICTED_AGE_UNDERAGE())
        return static_cast<int>(GameConfigs::TYPE_AGE::midage);
    return static_cast<int>(GameConfigs::TYPE_AGE::underage);
}

// ---- news

std::string AccountManager::NewsLastDay() const {
    // The default differs from the "new" of NewsNewDay, so IsNewNews reports true before anything
    // is stored.
    return engine::Prefs::GetString(KEY_NEWS_LAST_DAY, "last");
}

void AccountManager::SetNewsLastDay(const std::string& value) {
    engine::Prefs::SetString(KEY_NEWS_LAST_DAY, value);
}

std::string AccountManager::NewsNewDay() const {
    return engine::Prefs::GetString(KEY_NEWS_NEW_DAY, "new");
}

void AccountManager::SetNewsNewDay(const std::string& value) {
    engine::Prefs::SetString(KEY_NEWS_NEW_DAY, value);
}

bool AccountManager::IsNewNews() const {
    return NewsLastDay() != NewsNewDay();
}

void AccountManager::SetIsNewNews(bool value) {
    // Marking the news as read copies the new day over the last one, which makes the two equal.
    // Passing true changes nothing.
    if (!value) SetNewsLastDay(NewsNewDay());
}

void AccountManager::LoadNewsUpdate() {
    StartCoroutine(NewsUpdateIE());
}

// Waits for a connection, checking once a second with no limit, then stores the body of the news
// link's response as the new day. IsNewNews turns true when that body differs from the stored last
// day.
engine::Routine AccountManager::NewsUpdateIE() {
    for (;;) {
        if (NetworkManager::IsConnect()) break;
        co_await engine::Seconds(1);
    }
    std::string link;
    if (newsLinkSource)
        link = newsLinkSource();
    else if (auto* web = Installed<IWebView>::Get())
        link = web->LinkCheckNews();
    if (link.empty() || !cloud_->http) co_return;

    // x lives in the coroutine's frame, so the callback can write to it by reference while the
    // routine is suspended. handle is declared last and is therefore destroyed before the members
    // the callback writes.
    struct Exchange {
        engine::net::HttpResponse response;
        bool done = false;
        engine::net::HttpHandle handle;
    } x;
    auto request = engine::net::HttpRequest::Get(link);
    if (auto* sdk = CorvaneSDK::instance()) request.Timeout(sdk->requestTimeoutSeconds);
    x.handle =
        cloud_->http->SendScoped(std::move(request), [&x](const engine::net::HttpResponse& r) {
            x.response = r;
            x.done = true;
        });
    co_await AccountAwaitFlag{&x.done};
    // A failed request leaves the stored day as it was, so an outage does not count as news.
    if (x.response.failed()) co_return;
    SetNewsNewDay(x.response.body);
}

// ---- forced update

void AccountManager::CheckingForceUpdateNewVersion(const std::string& gameKey, int version,
                                                   int os) {
    auto* sdk = CorvaneSDK::instance();
    if (!sdk) return;
    isCheckingNewVersion = true;
    engine::Ref<AccountManager> self(this);
    sdk->onCheckNewVersionAvaiable(
        gameKey, version, os,
        [self](const ForceUpdateResponse& r) {
            if (!self) return;
            self->isCheckingNewVersion = false;
            self->newVersionChecked = true;
            // A supported version stores 0 and empties the link, so one from an earlier check does
            // not linger; an unsupported version stores 1 and the download link.
            engine::Prefs::SetInt(GameConfigs::KEY_IS_NEW_VERSION_AVAILABLE, r.supported ? 0 : 1);
            engine::Prefs::SetString(GameConfigs::KEY_URL_NEW_VERSION,
                                     r.supported ? std::string() : r.downloadUrl);
        },
        [self](int32_t, const std::string&) {
            if (!self) return;
            // An error also counts as checked: the result stored by an earlier check stays, and
            // Update does not ask again.
            self->isCheckingNewVersion = false;
            self->newVersionChecked = true;
        });
}

// ---- other flags and lookups

bool AccountManager::HasEmailCollected() const {
    return engine::Prefs::GetInt(GameConfigs::KEY_EMAIL_FILLED, 0) > 0;
}

void AccountManager::SetHasEmailCollected(bool value) {
    engine::Prefs::SetInt(GameConfigs::KEY_EMAIL_FILLED, value ? 1 : 0);
}

bool AccountManager::HasRequestedToHideSubscribeDialog() const {
    return engine::Prefs::GetInt(GameConfigs::KEY_HIDE_SUBSCRIBE_DIALOG, 0) > 0;
}

void AccountManager::SetHasRequestedToHideSubscribeDialog(bool value) {
    engine::Prefs::SetInt(GameConfigs::KEY_HIDE_SUBSCRIBE_DIALOG, value ? 1 : 0);
}

std::string AccountManager::Country() const {
    return MyLocalizationManager::CountryCode();
}

std::string AccountManager::Language() const {
    return MyLocalizationManager::LanguageCode();
}

std::string AccountManager::GetDeviceCountry() const {
    return CountryDetectorAndroid::GetCountryCode();
}

std::string AccountManager::GameTitle() const {
    return GetGameTitle();
}

std::string AccountManager::GetGameTitle() const {
    auto* sdk = CorvaneSDK::instance();
    return sdk ? sdk->GetGameTitle() : std::string();
}

bool AccountManager::IsInAdBlockedRegion() {
    return GetAdBlockedStatusByRegion();
}

bool AccountManager::GetAdBlockedStatusByRegion() {
    // The list is refreshed whenever a client exists; without one, the list already in
    // blockedRegions is used.
    if (auto* sdk = CorvaneSDK::instance()) blockedRegions = sdk->GetUnderAgeAdBlockedRegions();
    const std::string country = Country();
    // Case is ignored, so "us" matches "US". An empty list gives false.
    return std::any_of(blockedRegions.begin(), blockedRegions.end(),
                       [&](const std::string& r) { return common::EqualsNoCase(r, country); });
}
