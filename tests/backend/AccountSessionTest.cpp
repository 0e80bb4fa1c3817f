// The account session: age class, news flag, forced update, backend login and sign-out.
#include <gtest/gtest.h>

#include <mutex>

#include "backend/AccountManager.h"
#include "backend/ServicesManager.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/io/SecretStore.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogLoading.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "servers/backend/RecordingServer.h"
#include "services/AnalyticsManager.h"
#include "services/FirebaseManager.h"
#include "tests/backend/AccountFixture.h"

using namespace vh::test;
namespace be = vh::test::backend;
using L = MyLocalizationManager;

namespace {

class AccountSessionTest : public AccountTest {};

}  // namespace

// Class 0 lies below the under limit, class 1 runs from there up to the over limit, and class 2
// starts at the over limit itself. With 13/16, age 12 gives 0, 13 and 15 give 1, and 16 gives 2.
// With 13/13 the middle class is empty, so 13 goes straight to 2.
TEST_F(AccountSessionTest, AgeClassFollowsTheRegulationLimits) {
    struct Case {
        int under, over, age, type;
    };
    const Case cases[] = {
        {13, 13, -1, 2},  // no age entered counts as over-age
        {13, 13, 12, 0}, {13, 13, 13, 2}, {13, 16, 12, 0},
        {13, 16, 13, 1}, {13, 16, 15, 1}, {13, 16, 16, 2},
    };
    for (const auto& c : cases) {
        GameConfigs::SetSavedLimitUnderAge(c.under);
        GameConfigs::SetSavedLimitOverAge(c.over);
        account()->SetUserAge(c.age);
        EXPECT_EQ(account()->AgeType(), c.type) << c.under << "/" << c.over << " age " << c.age;
    }
    // The age of the last case is what stays stored. The fallback 0 differs from it, so a missing
    // key would fail here.
    EXPECT_EQ(engine::Prefs::GetInt(AccountManager::KEY_USER_AGE, 0), 16);
}

// The news flag comes from comparing two markers, the last one seen and the newest one. A feed
// body becomes the newest marker, and SetIsNewNews(false) makes the two agree again.
TEST_F(AccountSessionTest, NewsFlagFollowsTheFeedBody) {
    // The feed's answer; the server thread reads it.
    std::mutex lock;
    // The handler holds references to this reply and to the lock. Both are declared before the
    // server, so they are destroyed after it.
    Reply answer = Reply::Text("article-7");
    RecordingServer feed([&](RecordedRequest&) {
        std::lock_guard g(lock);
        return answer;
    });
    account()->newsLinkSource = [&] { return feed.url("/news"); };
    EXPECT_TRUE(account()->IsNewNews());  // a fresh install: "last" differs from "new"
    account()->SetIsNewNews(false);
    EXPECT_FALSE(account()->IsNewNews());

    // Unreachable: the check waits and asks once the device is back.
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    account()->LoadNewsUpdate();
    player.Play(2.5);
    EXPECT_TRUE(feed.requestCount() == 0);
    engine::Application::SetInternetReachability(
        engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    // Waits for the stored marker and not for the request count, because the server counts a
    // request before the client has handled its answer.
    ASSERT_TRUE(Wait([&] { return account()->NewsNewDay() == "article-7"; }));
    EXPECT_EQ(feed.requestCount(), 1u);
    EXPECT_TRUE(account()->IsNewNews());

    account()->SetIsNewNews(false);
    account()->LoadNewsUpdate();
    ASSERT_TRUE(Wait([&] { return feed.requestCount() == 2; }));
    // The count rises before the reply reaches the client, so a few more frames are needed before
    // an unchanged flag proves anything.
    Linger(0.1);
    EXPECT_FALSE(account()->IsNewNews());  // the same body again
    account()->SetIsNewNews(true);         // does nothing
    EXPECT_FALSE(account()->IsNewNews());

    // An error answer leaves the marker as it was.
    {
        // The inner block releases the lock before the next request. Held any longer, it would
        // block the handler and no answer could be sent.
        std::lock_guard g(lock);
        answer = Reply::Status(500, "article-9");
    }
    account()->LoadNewsUpdate();
    ASSERT_TRUE(Wait([&] { return feed.requestCount() == 3; }));
    Linger(0.1);
    // The error reply carried a different body, article-9, so the old marker shows that the status
    // is checked before the body is used.
    EXPECT_EQ(account()->NewsNewDay(), "article-7");
}

TEST_F(AccountSessionTest, ForcedUpdateAnswerIsStoredOncePerRun) {
    // Version 1.0.0 is 100; the backend wants 200 or more on os 3 (sent on every platform).
    backend->SetForceUpdate(3, 200, "https://store.example/dravik", 200);
    // Device 0 keeps its data directory across these restarts, so the stored flag passes from one
    // run to the next. The backend's answer has to be set before the restart, because the query
    // goes out during start-up.
    SwitchToDevice(0);
    ASSERT_TRUE(Wait([&] { return account()->newVersionChecked; }));
    EXPECT_EQ(engine::Prefs::GetInt(GameConfigs::KEY_IS_NEW_VERSION_AVAILABLE, 0), 1);
    EXPECT_EQ(engine::Prefs::GetString(GameConfigs::KEY_URL_NEW_VERSION),
              "https://store.example/dravik");
    // Answered while the device started; no second query in this run.
    Linger(0.2);
    EXPECT_TRUE(backend->Requests(be::kForceUpdate).empty());

    // A failed query keeps the flag of the earlier run.
    backend->Script(be::kForceUpdate, Scripted::HttpError(500));
    SwitchToDevice(0);
    // The checked mark is set after a failed query too, so it says that the query has ended, not
    // that it succeeded.
    ASSERT_TRUE(Wait([&] { return account()->newVersionChecked; }));
    EXPECT_EQ(engine::Prefs::GetInt(GameConfigs::KEY_IS_NEW_VERSION_AVAILABLE, 0), 1);

    // Supported again: the flag and the address are cleared.
    backend->SetForceUpdate(3, 0, "", 200);
    SwitchToDevice(0);
    ASSERT_TRUE(Wait([&] { return account()->newVersionChecked; }));
    // The fallbacks here are the wrong values on purpose, 1 and "x". A missing key would fail, so
    // the cleared state must really be stored as 0 and as an empty text.
    EXPECT_EQ(engine::Prefs::GetInt(GameConfigs::KEY_IS_NEW_VERSION_AVAILABLE, 1), 0);
    EXPECT_EQ(engine::Prefs::GetString(GameConfigs::KEY_URL_NEW_VERSION, "x"), "");
}

TEST_F(AccountSessionTest, AnEmptyAuthCodeStartsNothing) {
    account()->LoginGooglePlay("");
    Linger(0.1);
    EXPECT_TRUE(player.Dialogs().empty());
    EXPECT_EQ(backend->RequestCount(), 0u);
}

TEST_F(AccountSessionTest, LoginShowsItsStepsAndRunsThePostLoginChain) {
    // Push messaging available and tracking with personal data: the user id is reported.
    platform::sdk::AnalyticsSdk::ResetForTesting();
    world().CreateObject("Push")->AddComponent<FirebaseManager>()->dependencyStatus =
        FirebaseManager::DependencyStatus::Available;
    GameConfigs::SetIsAnonymousTracking(false);
    // Starts off, so that the true expected after the login can come from the login alone.
    account()->mIsCloudSave = false;
    platform().SetAuthenticated(true);
    // Set by hand as if a sign-in were under way, so that the later check proves that the login's
    // end clears it.
    gameServices()->isSigningServer = true;
    gameServices()->SignInMarquelServer("");
    auto* loading = player.Top<DialogLoading>();
    ASSERT_TRUE(loading);
    EXPECT_EQ(player.TopTitle(), L::LoadKey("_DIALOG_TITLE_SIGN_IN_GAME_SERVER"));
    EXPECT_FALSE(loading->txtButtonDone->gameObject()->parent()->activeSelf());  // no cancel
    EXPECT_TRUE(GameManager::mLoadingDialog.get() == loading);

    ASSERT_TRUE(Wait([&] { return player.Top<DialogConfirmation>() != nullptr; }));
    EXPECT_EQ(player.TopTitle(), L::LoadKey("_DIALOG_TITLE_SIGN_IN_GAME_SERVER"));
    EXPECT_EQ(player.TopContent(), L::LoadKey("_DIALOG_CONTENT_SIGNED_IN_SUCCESS"));
    EXPECT_FALSE(GameManager::mLoadingDialog);
    EXPECT_TRUE(account()->IsAuthenticated());
    EXPECT_TRUE(account()->mIsCloudSave);  // forced on by the login
    EXPECT_FALSE(gameServices()->isSigningServer);
    EXPECT_TRUE(gameServices()->hasSignedInBefore);
    EXPECT_EQ(engine::Prefs::GetInt(ServicesManager::kSignedInOncePref, 0), 1);

    // Player id, analytics, the cell list, then the sync (nothing to download here).
    ASSERT_TRUE(Wait([&] { return account()->ListCloudSaveInfo().has_value(); }));
    std::vector<std::string> chain;
    // Keeps just the three endpoints of the chain. Other requests may fall in between, but the
    // order of these three is fixed.
    for (auto& e : backend->Endpoints())
        if (e == be::kLoginGoogle || e == be::kProfile || e == be::kCellList) chain.push_back(e);
    EXPECT_EQ(chain, (std::vector<std::string>{be::kLoginGoogle, be::kProfile, be::kCellList}));
    bool userId = false;
    for (auto& c : platform::sdk::AnalyticsSdk::calls())
        if (c.op == "SetUserProperty" && c.name == "user_id" && !c.value.empty()) userId = true;
    EXPECT_TRUE(userId);

    // The success dialog alone does not set this flag. It takes the player's press on OK, so the
    // transfer prompt cannot come up over the open dialog.
    EXPECT_FALSE(account()->IsReadyToPromptForCloudSaveTransfer);
    ASSERT_TRUE(player.Press(player.Top<DialogConfirmation>(), "ButtonOK"));
    EXPECT_TRUE(account()->IsReadyToPromptForCloudSaveTransfer);
}

// A login that finds a dialog in mLoadingDialog takes it over and changes its title, and opens no
// second one. The title is checked without stepping a frame, so the change happens inside the
// call.
TEST_F(AccountSessionTest, ASecondLoginRetitlesTheRememberedLoadingDialog) {
    auto* first = gm()->CreateLoadingDialog("", "Please wait", nullptr);
    ASSERT_TRUE(first);
    GameManager::mLoadingDialog = engine::Ref<DialogLoading>(first);
    account()->LoginGooglePlay(authCode_);
    EXPECT_EQ(first->txtTitle->text, L::LoadKey("_DIALOG_TITLE_SIGN_IN_GAME_SERVER"));
    int loadings = 0;
    for (auto* d : player.Dialogs())
        if (dynamic_cast<DialogLoading*>(d)) ++loadings;
    EXPECT_EQ(loadings, 1);
    // The success closes it.
    ASSERT_TRUE(Wait([&] { return player.Top<DialogConfirmation>() != nullptr; }));
    EXPECT_FALSE(GameManager::mLoadingDialog);
}

TEST_F(AccountSessionTest, ALoginFailureRestoresTheCloudSettingAndShowsTheError) {
    LogCapture log;
    account()->mIsCloudSave = false;
    // Collects the values passed to the button callback. Comparing the whole list later proves one
    // call with false, not merely that the last call was false.
    std::vector<bool> told;
    gameServices()->updateButtonStatusAction = [&](bool s) { told.push_back(s); };
    gameServices()->isSigningServer = true;
    backend->Script(be::kLoginGoogle, Scripted::HttpError(500));
    account()->LoginGooglePlay("code-that-stays-secret");
    // The login switches the setting on at once and must remember the earlier false, which the
    // failure path puts back.
    EXPECT_TRUE(account()->mIsCloudSave);  // on while the login runs
    ASSERT_TRUE(Wait([&] { return player.Top<DialogConfirmation>() != nullptr; }));
    EXPECT_EQ(player.TopTitle(), L::LoadKey("_DIALOG_TITLE_SIGN_IN_ERROR"));
    EXPECT_EQ(player.TopContent(), L::LoadKey("_DIALOG_CONTENT_SIGN_IN_ERROR_GAME_SERVER"));
    EXPECT_FALSE(account()->mIsCloudSave);
    EXPECT_FALSE(account()->IsAuthenticated());
    EXPECT_FALSE(gameServices()->isSigningServer);
    EXPECT_FALSE(GameManager::mLoadingDialog);
    EXPECT_EQ(told, std::vector<bool>{false});
    // Finding the login's own log prefix proves that the capture saw its messages. Without this,
    // the missing auth code in the next check would prove nothing.
    EXPECT_TRUE(log.Contains(AccountManager::LOGIN_GOOGLE_PREFIX));
    EXPECT_FALSE(log.Contains("code-that-stays-secret"));
}

TEST_F(AccountSessionTest, SignOutLeavesNoTokenAtRest) {
    SignIn();
    // A copy, because the client's own token is gone after the sign-out and the text is still
    // needed to search the preferences.
    const std::string access = sdk->accessToken;
    ASSERT_FALSE(access.empty());
    engine::Prefs::SetInt(ServicesManager::hiScorePrefs, 1200);
    gameServices()->SignOut();

    EXPECT_FALSE(account()->IsAuthenticated());
    EXPECT_FALSE(platform().localUser().authenticated);
    for (const char* key :
         {CorvaneSDK::TOKEN_STRING, CorvaneSDK::TOKEN_REFRESH, CorvaneSDK::TOKEN_EXPIRE})
        EXPECT_FALSE(engine::Prefs::HasKey(key)) << key;
    EXPECT_FALSE(engine::Prefs::HasKey(ServicesManager::hiScorePrefs));
    // The fallback is 1, so the sign-out must have stored 0.
    EXPECT_EQ(engine::Prefs::GetInt(ServicesManager::kSignedInOncePref, 1), 0);
    EXPECT_FALSE(gameServices()->hasSignedInBefore);

    // Nothing comes back on the next start either.
    SwitchToDevice(0);
    EXPECT_EQ(sdk->accessToken, "");
    EXPECT_FALSE(gameServices()->isAccessTokenValid());
    // Searches the saved preferences text for the token itself, so a copy under some other key
    // would be found as well.
    EXPECT_EQ(PrefsText().find(access), std::string::npos);
}

TEST_F(AccountSessionTest, TheCloudSettingIsStoredWhenTheComponentIsDisabled) {
    EXPECT_TRUE(account()->mIsCloudSave);
    account()->mIsCloudSave = false;
    // Disabling the component is what writes the setting. The restart on the same device then
    // reads it back as false.
    account()->SetEnabled(false);
    EXPECT_EQ(engine::Prefs::GetInt(AccountManager::KEY_CLOUD_SAVE, 1), 0);
    SwitchToDevice(0);
    EXPECT_FALSE(account()->mIsCloudSave);
}
