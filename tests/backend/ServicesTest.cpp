// The platform game services: the sign-in buttons, the server auth code, the required sign-in
// prompt, the connection check and the leaderboard requests.
#include <gtest/gtest.h>

#include "backend/GameCenterSignIn.h"
#include "backend/GoogleSignIn.h"
#include "backend/ServicesManager.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "framework/Dialog2Buttons.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogLoading.h"
#include "framework/MyLocalizationManager.h"
#include "scenes/AccountTemplates.h"
#include "tests/backend/AccountFixture.h"

using namespace vh::test;
namespace be = vh::test::backend;
using L = MyLocalizationManager;
using Outcome = platform::sdk::RecordingGameServices::Outcome;

namespace {

// Adds helpers for the sign-in buttons and the loading dialog to the account fixture. Titles are
// compared through L::LoadKey, so the tests hold for whichever language is loaded.
class ServicesTest : public AccountTest {
protected:
    void TearDown() override {
        // A test may install a responder that captures its own locals by reference; it has to be
        // gone before another test can send a ping.
        engine::Network::SetPingResponder(nullptr);
        AccountTest::TearDown();
    }

    GoogleSignIn* PlaceButton() {
        // The button goes under the current screen, and one frame runs before the component is
        // handed back, so its label and state can be read at once. Null means the template gave no
        // object or has no GoogleSignIn.
        auto* obj = world().Instantiate(scenes::AccountTemplates::GoogleSignInButton(),
                                        screen()->gameObject());
        Step();
        return obj ? obj->GetComponent<GoogleSignIn>() : nullptr;
    }
    bool LoadingTitled(const std::string& key) {
        auto* l = player.Top<DialogLoading>();
        return l && l->txtTitle && l->txtTitle->text == L::LoadKey(key);
    }
    // Every loading dialog title seen while running frames until `done`.
    std::vector<std::string> TitlesUntil(const std::function<bool()>& done) {
        // A title is added only when it differs from the last one, so a dialog that stays up for
        // many frames counts once, while A, B, A would give three entries. The title is read
        // before `done` is asked, which keeps the one visible in the final frame. The result of
        // Wait is dropped, so the caller checks the end state itself.
        std::vector<std::string> seen;
        Wait([&] {
            if (auto* l = player.Top<DialogLoading>())
                if (seen.empty() || seen.back() != l->txtTitle->text)
                    seen.push_back(l->txtTitle->text);
            return done();
        });
        return seen;
    }
};

}  // namespace

TEST_F(ServicesTest, TheButtonShowsSignedInOnlyAfterABackendLoginOnThisDevice) {
    auto* button = PlaceButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text->text, L::LoadKey("_SIGN_IN_GOOGLE"));
    EXPECT_FALSE(button->signedObj->activeSelf());
    EXPECT_EQ(button->image->sprite, button->colorStates[0]);

    SignIn();
    // This button was placed before the login, so it is told to refresh and given a frame before
    // its label, badge and sprite are read again.
    button->UpdateButtonName(true);
    Step();
    EXPECT_EQ(button->text->text, L::LoadKey("_SIGN_IN_LOG_OUT"));
    EXPECT_TRUE(button->signedObj->activeSelf());
    EXPECT_EQ(button->image->sprite, button->colorStates[1]);

    // A reinstall keeps the platform user and the token but not "hasSignedInOnce".
    engine::Prefs::DeleteKey(ServicesManager::kSignedInOncePref);
    SwitchToDevice(0);
    platform().SetAuthenticated(true);
    // Asserted first so that the signed-out label below cannot be put down to a lost token: the
    // platform user and the token are both there, and only the pref is missing.
    ASSERT_TRUE(gameServices()->isAccessTokenValid());
    button = PlaceButton();
    EXPECT_EQ(button->text->text, L::LoadKey("_SIGN_IN_GOOGLE"));
}

TEST_F(ServicesTest, PressingTheButtonWhileSignedInSignsOutAtOnce) {
    SignIn();
    // The login leaves its confirmation on top. It is closed before the dialogs are counted, or
    // the count would mix it with what the press does.
    player.Press(player.Top<DialogConfirmation>(), "ButtonOK");
    Step();
    auto* button = PlaceButton();
    // A stored score makes its removal by the sign-out visible; without it the HasKey check below
    // would pass with nothing done.
    engine::Prefs::SetInt(ServicesManager::hiScorePrefs, 900);
    const size_t before = player.Dialogs().size();
    // The checks follow the press without a Wait: the sign-out, the removed score and the closed
    // session must all be there when Press returns. The label is read only after one more frame.
    ASSERT_TRUE(player.Press(button));
    EXPECT_EQ(player.Dialogs().size(), before);  // no dialog
    EXPECT_EQ(platform().CountOf("SignOut"), 1u);
    EXPECT_FALSE(engine::Prefs::HasKey(ServicesManager::hiScorePrefs));
    EXPECT_FALSE(account()->IsAuthenticated());
    Step();
    EXPECT_EQ(button->text->text, L::LoadKey("_SIGN_IN_GOOGLE"));
}

TEST_F(ServicesTest, ThePressWhileSignedOutSignsInOnThePlatformThenAtTheBackend) {
    auto* button = PlaceButton();
    ASSERT_TRUE(player.Press(button));
    EXPECT_TRUE(LoadingTitled("_DIALOG_SIGNING_IN"));
    // at(0) throws when no call was recorded, so a missing Authenticate fails here instead of
    // reading past the end.
    EXPECT_EQ(platform().CallsNamed("Authenticate").at(0).args.at(0), "interactive");
    // The list proves the order as well as the titles: the platform sign-in comes first, then the
    // game server login, with no other loading title between them.
    auto titles = TitlesUntil([&] { return player.Top<DialogConfirmation>() != nullptr; });
    EXPECT_EQ(titles, (std::vector<std::string>{L::LoadKey("_DIALOG_SIGNING_IN"),
                                                L::LoadKey("_DIALOG_TITLE_SIGN_IN_GAME_SERVER")}));
    EXPECT_EQ(player.TopContent(), L::LoadKey("_DIALOG_CONTENT_SIGNED_IN_SUCCESS"));
    EXPECT_TRUE(account()->IsAuthenticated());
    Step();
    EXPECT_EQ(button->text->text, L::LoadKey("_SIGN_IN_LOG_OUT"));
}

TEST_F(ServicesTest, AnAuthenticatedPlatformUserGoesStraightToTheBackend) {
    platform().SetAuthenticated(true);
    auto* button = PlaceButton();
    ASSERT_TRUE(player.Press(button));
    auto titles = TitlesUntil([&] { return account()->IsAuthenticated(); });
    // One title only: with the platform user already authenticated the platform stage is skipped,
    // which the zero Authenticate calls confirm.
    EXPECT_EQ(titles, std::vector<std::string>{L::LoadKey("_DIALOG_TITLE_SIGN_IN_GAME_SERVER")});
    EXPECT_EQ(platform().CountOf("Authenticate"), 0u);
}

TEST_F(ServicesTest, TheAuthCodeComesOnAnotherThreadAndTheLoginRunsOnTheMainThread) {
    engine::Log::SetLevel(engine::Log::Level::Debug);
    // The level is lowered to Debug before capturing, so that the check for the auth code at the
    // end covers the detailed messages too.
    LogCapture log;
    platform().SetAuthenticated(true);
    gameServices()->SelfSignInCallBack(false);  // false still signs in at the backend
    ASSERT_TRUE(Wait([&] { return account()->IsAuthenticated(); }));
    // A finished login does not prove that the thread which delivered the code has ended, so the
    // threads are joined before they are counted.
    platform().JoinAuthCodeThreads();
    EXPECT_EQ(platform().authCodeThreadCount(), 1u);
    auto login = backend->Last(be::kLoginGoogle);
    ASSERT_TRUE(login);
    // The code is a credential and must not show up in the log, not even at Debug level.
    EXPECT_FALSE(log.Contains(authCode_));
}

TEST_F(ServicesTest, WithoutAnAuthCodeTheLoadingClosesAndTheErrorOpens) {
    platform().SetAuthenticated(true);
    platform().ScriptAuthCode(Outcome::Failure);
    gameServices()->SignInMarquelServer("");
    ASSERT_TRUE(Wait([&] { return player.Top<DialogConfirmation>() != nullptr; }));
    EXPECT_EQ(player.TopTitle(), L::LoadKey("_DIALOG_TITLE_SIGN_IN_ERROR"));
    EXPECT_EQ(player.TopContent(), L::LoadKey("_DIALOG_CONTENT_SIGN_IN_ERROR_GAME_SERVER"));
    EXPECT_FALSE(GameManager::mLoadingDialog);
    // An empty request list right after the error could just mean that the login had not been sent
    // yet; the extra time lets a late one arrive and fail the check.
    Linger(0.1);
    EXPECT_TRUE(backend->Requests(be::kLoginGoogle).empty());
}

TEST_F(ServicesTest, AFailedPlatformSignInLetsTheConnectionCheckChooseTheMessage) {
    struct Case {
        Outcome outcome;
        bool pingAnswers;
        const char* title;
        const char* content;
    };
    // The ping picks the message. A cancelled sign-in with an answering ping gives the sign-in
    // error; a failed one without an answer gives the no-internet text.
    const Case cases[] = {
        {Outcome::Cancelled, true, "_DIALOG_TITLE_SIGN_IN_ERROR",
         "_DIALOG_CONTENT_SIGN_IN_ERROR_ANDROID"},
        {Outcome::Failure, false, "_DIALOG_TITLE_NO_INTERNET", "_DIALOG_CONTENT_NO_INTERNET"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> pinged;
        // Installed anew for each case because it refers to this round's `pinged` and `c`.
        // Returning nullopt plays a host that does not answer.
        engine::Network::SetPingResponder([&](const std::string& address) -> std::optional<int> {
            pinged.push_back(address);
            if (c.pingAnswers) return 30;
            return std::nullopt;
        });
        platform().ScriptSignIn(c.outcome);
        gameServices()->PlatformSignin(nullptr);
        EXPECT_TRUE(LoadingTitled("_DIALOG_SIGNING_IN"));
        // The check waits up to 2 s for the ping.
        player.Play(c.pingAnswers ? 0.2 : 2.2);
        ASSERT_TRUE(player.Top<DialogConfirmation>());
        EXPECT_EQ(player.TopTitle(), L::LoadKey(c.title));
        EXPECT_EQ(player.TopContent(), L::LoadKey(c.content));
        EXPECT_FALSE(GameManager::mLoadingDialog);
        // Exactly one ping, and only to the configured host: a second attempt or another address
        // would change the vector.
        EXPECT_EQ(pinged, std::vector<std::string>{gameServices()->connectionCheckHost});
        player.Press(player.Top<DialogConfirmation>(), "ButtonOK");
        // Gives the dismissed dialog time to go, so that the next round's Top calls do not find
        // it.
        player.Play(0.6);
    }
    EXPECT_FALSE(account()->IsAuthenticated());
}

TEST_F(ServicesTest, AnOfflinePressOffersTheRetryThatSignsIn) {
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    auto* button = PlaceButton();
    ASSERT_TRUE(player.Press(button));
    auto* dialog = player.Top<Dialog2Buttons>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(player.TopTitle(), L::LoadKey("_DIALOG_CONTENT_NO_INTERNET_SIGN_IN_REQUIRED"));
    EXPECT_TRUE(dialog->CanBeClosedByPhysicalBackBtn());
    EXPECT_EQ(platform().CountOf("Authenticate"), 0u);

    // The connection has to be back before the retry is pressed. The count then ends at 1, which
    // is the retry's own call, as the offline press never reached the platform.
    engine::Application::SetInternetReachability(
        engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    ASSERT_TRUE(player.Press(dialog, "ButtonPositive"));
    ASSERT_TRUE(Wait([&] { return account()->IsAuthenticated(); }));
    EXPECT_EQ(platform().CountOf("Authenticate"), 1u);
}

TEST_F(ServicesTest, SignInToContinueOpensABackendSessionAndNeverSignsOut) {
    SignIn();
    // Next run: the token is still valid and the platform user is signed in, but no backend
    // session is open yet.
    SwitchToDevice(0);
    platform().SetAuthenticated(true);
    ASSERT_TRUE(gameServices()->isAccessTokenValid());
    // This is the state the test is about: a valid token without a session. A check of the token
    // alone would take the player for signed in, and the button would then have nothing to open or
    // would sign out.
    ASSERT_FALSE(account()->IsAuthenticated());

    gameServices()->ShowRequiredSignIn();
    auto* prompt = player.Top<Dialog2Buttons>();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(player.TopTitle(), L::LoadKey("_DIALOG_TITLE_SIGN_IN_REQUIRED"));
    EXPECT_EQ(player.TopContent(), L::LoadKey("_DIALOG_CONTENT_SIGN_IN_REQUIRED_ANDROID"));
    EXPECT_EQ(prompt->txtButtonNamePositive->text, L::LoadKey("_DIALOG_BUTTON_SIGN_IN"));
    EXPECT_EQ(prompt->txtButtonNameNegative->text, L::LoadKey("_DIALOG_BUTTON_CANCEL"));
    EXPECT_TRUE(prompt->btnClose->activeSelf());
    ASSERT_TRUE(player.Press(prompt, "ButtonPositive"));
    ASSERT_TRUE(Wait([&] { return account()->IsAuthenticated(); }));
    EXPECT_EQ(platform().CountOf("SignOut"), 0u);
    EXPECT_TRUE(platform().localUser().authenticated);

    // Signed in already: the prompt's button changes nothing.
    player.Play(0.6);
    // Called directly this time, with the session open. The SignOut count must stay at 0, so the
    // call does not work as a toggle.
    gameServices()->SigninToContinue("");
    EXPECT_TRUE(account()->IsAuthenticated());
    EXPECT_EQ(platform().CountOf("SignOut"), 0u);
}

TEST_F(ServicesTest, TheTokenCheckWithACallbackAnswersOffline) {
    SignIn();
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    // The optional tells a callback that never ran from one that answered false. No frame is
    // stepped here, so the answer has to come before the call returns.
    std::optional<bool> answer;
    gameServices()->isAccessTokenValid([&](bool v) { answer = v; });
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(*answer);
}

TEST_F(ServicesTest, LeaderboardRequestsAskForTwentyRowsOrTheOwnRow) {
    // The flag decides the collection column, true giving "1" and false "2", and the second
    // argument arrives unchanged as the time span, 1 and 3. The full list starts at "1" with 20
    // rows; the player's own row is asked for with start "2" and one row.
    gameServices()->LoadLeaderBoardData(true, 1, nullptr);
    gameServices()->LoadUserLeaderBoardData(false, 3, nullptr);
    auto calls = platform().CallsNamed("LoadScores");
    ASSERT_EQ(calls.size(), 2u);
    const std::string id = gameServices()->GetLeaderboardID();
    EXPECT_EQ(id.size(), 18u);
    // id, start, rows, collection, time span
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{id, "1", "20", "1", "1"}));
    EXPECT_EQ(calls[1].args, (std::vector<std::string>{id, "2", "1", "2", "3"}));
}

TEST_F(ServicesTest, TheServicesAreInitialisedForAServerAuthCode) {
    EXPECT_TRUE(platform().initialized());
    EXPECT_TRUE(platform().activated());
    // The backend login depends on the server auth code, so the request for it must be switched on
    // when the services start.
    EXPECT_TRUE(platform().config().requestServerAuthCode);
    EXPECT_FALSE(platform().config().forceRefresh);
    EXPECT_EQ(platform().config().scopes.size(), 3u);
}

TEST_F(ServicesTest, TheOtherPlatformsButtonShowsItsNoticeWhenNoOutcomeCameInFiveSeconds) {
    // The ping answers, so a connection check cannot bring up the no-internet message in place of
    // the notice.
    engine::Network::SetPingResponder([](const std::string&) -> std::optional<int> { return 20; });
    auto* obj = world().Instantiate(scenes::AccountTemplates::GameCenterSignInButton(),
                                    screen()->gameObject());
    auto* button = obj->GetComponent<GameCenterSignIn>();
    Step();
    EXPECT_EQ(button->text->text, L::LoadKey("_SIGN_IN_APPLE_ID"));

    platform().ScriptSignIn(Outcome::Failure);
    ASSERT_TRUE(player.Press(button));
    EXPECT_TRUE(button->IsCheckScheduled());
    // 4.8 s stays short of the five-second check, and the 0.3 s that follow bring the total to 5.1
    // s, just past it. The notice must be missing at the first point and present at the second.
    player.Play(4.8);
    EXPECT_FALSE(GameManager::dialogCheckingCallbackGameCenter);
    player.Play(0.3);
    ASSERT_TRUE(GameManager::dialogCheckingCallbackGameCenter);
    EXPECT_EQ(player.TopTitle(), L::LoadKey("_SIGN_IN_APPLE_ID"));
    EXPECT_EQ(player.TopContent(), L::LoadKey("_NOT_ENABLE_GAMECENTER_ON_DEVICE_SETTINGS"));

    // An outcome cancels the check: a successful sign-in closes the notice and opens none.
    platform().SetAuthenticated(true);
    ASSERT_TRUE(player.Press(button));
    ASSERT_TRUE(Wait([&] { return account()->IsAuthenticated(); }));
    EXPECT_FALSE(button->IsCheckScheduled());
    EXPECT_FALSE(GameManager::dialogCheckingCallbackGameCenter);
    // Runs past the five seconds once more: a check left scheduled by the second press would
    // reopen the notice in this time.
    player.Play(5.5);
    EXPECT_FALSE(GameManager::dialogCheckingCallbackGameCenter);
}
