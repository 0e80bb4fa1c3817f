/*
 * Joins the platform's game services to the backend session and gives the dialogs sign-in,
 * connection checks and leaderboard access. Signing in takes two steps: the platform authenticates
 * the user, then supplies an auth code that AccountManager uses for the backend login. The steps
 * hand over one remembered loading dialog, each closing the last before opening its own.
 * Leaderboard requests go to the platform and answer through callbacks, while the player's best
 * score is also kept in the preferences.
 */
#include "backend/ServicesManager.h"

#include "backend/AccountDialogs.h"
#include "backend/AccountManager.h"
#include "backend/AccountSettings.h"
#include "backend/CorvaneSDK.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/ui/UiTypes.h"
#include "framework/Dialog2Buttons.h"
#include "framework/DialogConfirmation.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"

using platform::sdk::LeaderboardCollection;
using platform::sdk::LeaderboardStart;
using platform::sdk::LeaderboardTimeSpan;
namespace dialogs = account_dialogs;

namespace {

LeaderboardCollection Collection(bool isGlobal) {
    return isGlobal ? LeaderboardCollection::Public : LeaderboardCollection::Social;
}

LeaderboardTimeSpan Span(int timeSpanType) {
    // Callers pass 1 for daily and 2 for weekly; other numbers, 3 included, mean all time.
    // DialogLeaderBoards counts its tabs from 0, so its index has to go through TimeSpanOf first:
    // the today tab's 0, passed raw, would load all time.
    if (timeSpanType == 1) return LeaderboardTimeSpan::Daily;
    if (timeSpanType == 2) return LeaderboardTimeSpan::Weekly;
    return LeaderboardTimeSpan::AllTime;
}

// Identity scopes under the platform's API host.
const std::vector<std::string> kScopes{"auth/plus.me", "auth/userinfo.email",
                                       "auth/userinfo.profile"};

}  // namespace

void ServicesManager::Awake() {
    CorvaneMonoSingleton<ServicesManager>::Awake();
    // An object that is not the registered instance stops here and leaves the settings unread.
    if (instance() != this) return;
    AccountSettings settings = AccountSettings::Load();
    leaderboardId = settings.leaderboardId;
    connectionCheckHost = settings.pingHost;
}

void ServicesManager::Start() {
    platform::sdk::GameServicesConfig config;
    config.requestServerAuthCode = true;
    config.forceRefresh = false;
    config.scopes = kScopes;
    Platform().Initialize(config);
    Platform().Activate();

    // Restores what SetSignInStatus saved in an earlier run; with nothing saved, the default 0
    // gives false.
    hasSignedInBefore = SingleSignOn = engine::Prefs::GetInt(kSignedInOncePref, 0) == 1;

    if (auto* sdk = CorvaneSDK::instance()) sdk->DownloadControllerMappingFromServer();
}

// ---- session

void ServicesManager::SignIn(BoolAction callback, bool silence) {
    engine::Ref<ServicesManager> self(this);
    Platform().Authenticate(silence, [self, callback = std::move(callback)](bool ok) {
        if (self && callback) callback(ok);
    });
}

void ServicesManager::PlatformSignin(BoolAction UpdateButtonStatus) {
    updateButtonStatusAction = std::move(UpdateButtonStatus);
    const bool platformUser = IsUserSignIn();
    // A valid token together with a platform user makes the press a sign-out. A platform user
    // alone needs just the backend login, and without one the platform sign-in comes first, even
    // if a token is held.
    if (isAccessTokenValid() && platformUser) {
        SignOut();
        // Called through a copy, so the action may replace the member while it runs.
        if (auto action = updateButtonStatusAction) action(false);
        return;
    }
    if (platformUser) {
        SignInMarquelServer("");
        return;
    }
    InteractiveSignIn();
}

void ServicesManager::SigninToContinue(const std::string&) {
    // Drops the action of an earlier button press, which has no part in this sign-in.
    updateButtonStatusAction = nullptr;
    // The prompt asks for a backend session; a held token alone is not one, and signing out
    // here would undo the very sign-in the player asked for.
    auto* account = AccountManager::instance();
    if (account && account->IsAuthenticated()) return;
    if (IsUserSignIn())
        SignInMarquelServer("");
    else
        InteractiveSignIn();
}

void ServicesManager::InteractiveSignIn() {
    dialogs::CloseRememberedLoading();
    dialogs::OpenRememberedLoading("_DIALOG_SIGNING_IN");
    // The bare this relies on SignIn, which runs the callback only while its own Ref to the
    // manager still holds.
    SignIn([this](bool ok) { OnInteractiveSignIn(ok); }, false);
}

void ServicesManager::OnInteractiveSignIn(bool success) {
    // The user's state is checked as well, so a negative answer still leads on to the backend
    // login if the platform user is authenticated.
    if (success || IsUserSignIn()) {
        dialogs::CloseRememberedLoading();
        if (auto notice = GameManager::dialogCheckingCallbackGameCenter) {
            GameManager::dialogCheckingCallbackGameCenter.reset();
            notice->FinishedLoading("");
        }
        SignInMarquelServer("");
        return;
    }
    // The loading dialog stays up during the ping. Its result then picks the message: a sign-in
    // error if the host answered, no internet if it did not.
    checkInternetConnection([](bool online) {
        dialogs::CloseRememberedLoading();
        if (online)
            dialogs::OpenNotice("_DIALOG_TITLE_SIGN_IN_ERROR",
                                "_DIALOG_CONTENT_SIGN_IN_ERROR_ANDROID");
        else
            dialogs::OpenNotice("_DIALOG_TITLE_NO_INTERNET", "_DIALOG_CONTENT_NO_INTERNET");
    });
}

void ServicesManager::SelfSignInCallBack(bool) {
    SignInMarquelServer("");
}

void ServicesManager::SignInMarquelServer(const std::string&) {
    dialogs::CloseRememberedLoading();
    dialogs::OpenRememberedLoading("_DIALOG_TITLE_SIGN_IN_GAME_SERVER");
    // The callback is a static function, so the request holds no pointer to this object; the
    // manager is looked up again when the answer is handled.
    Platform().GetAnotherServerAuthCode(true, &ServicesManager::OnAuthCodeReturned);
}

void ServicesManager::OnAuthCodeReturned(const std::string& authCode) {
    // An empty auth code is passed on as code 1, which OnServerAuthCode turns down because it
    // accepts 0 or less.
    if (!authCode.empty())
        PlayServerAuthenicateCallBack(0, authCode);
    else
        PlayServerAuthenicateCallBack(1, "");
}

void ServicesManager::PlayServerAuthenicateCallBack(int code, const std::string& authCode) {
    // Account and dialog work is moved to the main thread. The instance is looked up inside the
    // posted call, as the manager may be gone by the time it runs.
    engine::MainThread::Post([code, authCode] {
        if (auto* services = instance()) services->OnServerAuthCode(code, authCode);
    });
}

void ServicesManager::OnServerAuthCode(int code, const std::string& authCode) {
    // A missing AccountManager falls through to the same error notice as a bad code. When the
    // login does start, the loading dialog is left open for it.
    if (code <= 0 && !authCode.empty()) {
        if (auto* account = AccountManager::instance()) {
            account->LoginGooglePlay(authCode);
            return;
        }
    }
    dialogs::CloseRememberedLoading();
    dialogs::OpenNotice("_DIALOG_TITLE_SIGN_IN_ERROR", "_DIALOG_CONTENT_SIGN_IN_ERROR_GAME_SERVER");
}

void ServicesManager::SignOut() {
    Platform().SignOut();
    SetSignInStatus(false);
    // Forgetting the stored best keeps it from counting for the next account: UpdateMyScore then
    // compares against 0.
    engine::Prefs::DeleteKey(hiScorePrefs);
    if (auto* account = AccountManager::instance()) {
        account->SignOutMarquel();
        account->OnLogOut();
    }
}

void ServicesManager::SetSignInStatus(bool isSigned) {
    hasSignedInBefore = isSigned;
    engine::Prefs::SetInt(kSignedInOncePref, isSigned ? 1 : 0);
    // Written out at once, so the next Start reads the new state even after an abrupt exit.
    engine::Prefs::Save();
}

bool ServicesManager::IsUserSignIn() const {
    return Platform().localUser().authenticated;
}

bool ServicesManager::isAccessTokenValid(BoolAction cbresult) {
    auto* sdk = CorvaneSDK::instance();
    // No SDK object counts as an invalid token, and a given callback still hears so before the
    // return.
    if (!sdk) {
        if (cbresult) cbresult(false);
        return false;
    }
    // Without a callback the SDK's immediate result is all there is; with one, the later result is
    // forwarded as long as this manager exists.
    if (!cbresult) return sdk->isAccessTokenValid();
    engine::Ref<ServicesManager> self(this);
    return sdk->isAccessTokenValid([self, cbresult = std::move(cbresult)](const bool& valid) {
        if (self) cbresult(valid);
    });
}

void ServicesManager::ShowRequiredSignIn() {
    auto* gm = GameManager::instance();
    if (!gm) return;
    using L = MyLocalizationManager;
    engine::Ref<ServicesManager> self(this);
    gm->CreateYesNoDialog(
        "", L::LoadKey("_DIALOG_TITLE_SIGN_IN_REQUIRED"),
        L::LoadKey("_DIALOG_CONTENT_SIGN_IN_REQUIRED_ANDROID"),
        L::LoadKey("_DIALOG_BUTTON_SIGN_IN"), L::LoadKey("_DIALOG_BUTTON_CANCEL"),
        [self](const std::string& data) {
            if (self) self->SigninToContinue(data);
        },
        nullptr, true, true, nullptr);
}

DialogConfirmation* ServicesManager::showConnectionError(TextAction action) {
    return dialogs::OpenNotice("_DIALOG_TITLE_NO_INTERNET", "_DIALOG_CONTENT_NO_INTERNET",
                               std::move(action));
}

void ServicesManager::checkInternetConnection(BoolAction action) {
    StartCoroutine(CheckInternetConnectionIE(std::move(action)));
}

engine::Routine ServicesManager::CheckInternetConnectionIE(BoolAction action) {
    engine::Ping ping(connectionCheckHost);
    const double deadline = engine::Time::realtimeSinceStartup() + kConnectionCheckSeconds;
    // The wait yields once per frame and ends at the answer or the deadline, whichever comes
    // first. Real time is used, so a paused or slowed game clock does not stretch it.
    while (!ping.isDone() && engine::Time::realtimeSinceStartup() < deadline)
        co_await engine::NextFrame();
    // A finished ping with a negative time counts as no answer; one still running at the deadline
    // gives false without its time being read.
    const bool answered = ping.isDone() && ping.time() >= 0;
    if (action) action(answered);
}

// ---- leaderboard

void ServicesManager::LoadScores(const std::string& leaderboardID, LeaderboardStart start,
                                 int rowCount, LeaderboardCollection collection,
                                 LeaderboardTimeSpan timeSpan, PageAction callback) {
    Platform().LoadScores(leaderboardID, start, rowCount, collection, timeSpan,
                          std::move(callback));
}

void ServicesManager::LoadLeaderBoardData(bool isGlobal, int timeSpanType, PageAction callback) {
    LoadScores(GetLeaderboardID(), LeaderboardStart::TopScores, mNumRow, Collection(isGlobal),
               Span(timeSpanType), std::move(callback));
}

void ServicesManager::LoadUserLeaderBoardData(bool isGlobal, int timeSpanType,
                                              PageAction callback) {
    // One row centred on the player, since the request is for the player's own standing and not
    // for a page of the list.
    LoadScores(GetLeaderboardID(), LeaderboardStart::PlayerCentered, 1, Collection(isGlobal),
               Span(timeSpanType), std::move(callback));
}

void ServicesManager::LoadMoreLeaderBoardData(const std::string& token, PageAction callback) {
    Platform().LoadMoreScores(token, mNumRow, std::move(callback));
}

void ServicesManager::LoadUsersFromIDs(const std::vector<std::string>& ids,
                                       ProfilesAction callback) {
    Platform().LoadUsers(ids, std::move(callback));
}

void ServicesManager::ReportScore(int score, BoolAction Callback) {
    // The stored best is set without a comparison and before the platform answers, so comparing is
    // up to the caller, as UpdateMyScore does.
    SetMyHighScore(score);
    Platform().ReportScore(static_cast<int64_t>(score), GetLeaderboardID(),
                           [Callback = std::move(Callback)](bool ok) {
                               if (Callback) Callback(ok);
                           });
}

void ServicesManager::GetMyScore() {
    engine::Ref<ServicesManager> self(this);
    LoadScores(GetLeaderboardID(), LeaderboardStart::PlayerCentered, 1,
               LeaderboardCollection::Public, LeaderboardTimeSpan::AllTime,
               [self](const std::optional<ScorePage>& page) {
                   if (self) self->UpdateMyScore(page);
               });
}

void ServicesManager::UpdateMyScore(const std::optional<ScorePage>& data) {
    // No page, or a page without the player's own score, leaves the stored best untouched.
    if (!data || !data->playerScore) return;
    const int64_t loaded = data->playerScore->value;
    // With 500 stored, a loaded 800 is stored and reported, while a loaded 500 or 300 changes
    // nothing.
    if (loaded > MyHighScore()) ReportScore(static_cast<int>(loaded), nullptr);
}

void ServicesManager::ShowLeaderboardUI() {
    if (IsUserSignIn()) Platform().ShowLeaderboardUI();
}

int ServicesManager::MyHighScore() const {
    return engine::Prefs::GetInt(hiScorePrefs, 0);
}

void ServicesManager::SetMyHighScore(int value) {
    engine::Prefs::SetInt(hiScorePrefs, value);
}

// ---- the other mobile platform

void ServicesManager::checkCallbackFromGameCenter() {
    dialogs::CloseRememberedLoading();
    // A notice already registered is kept, so repeated calls do not stack a second one.
    if (!GameManager::dialogCheckingCallbackGameCenter)
        GameManager::dialogCheckingCallbackGameCenter = engine::Ref<DialogConfirmation>(
            dialogs::OpenNotice("_SIGN_IN_APPLE_ID", "_NOT_ENABLE_GAMECENTER_ON_DEVICE_SETTINGS"));
}

engine::Routine ServicesManager::CheckForAuthenticateResult() {
    co_await engine::Seconds(SIGN_IN_TIMEOUT);
    // Looked at once, after the full time-out: a user authenticated by then gets no message and
    // the dialogs stay as they are.
    if (IsUserSignIn()) co_return;
    dialogs::CloseRememberedLoading();
    dialogs::OpenNotice("_DIALOG_TITLE_SIGN_IN_ERROR", "_DIALOG_CONTENT_SIGN_IN_REQUIRED_IOS");
}
