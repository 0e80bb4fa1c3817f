#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "framework/BaseGameDialog.h"
#include "framework/CorvaneMonoSingleton.h"
#include "platform/sdk/GameServices.h"

class DialogConfirmation;

// The platform's game services: silent and interactive sign-in, the one-time server auth code
// handed to the account session's backend login, sign-out of both, the sign-in-required
// prompt, the backend token check of the save and load flows, and the title's leaderboard.
// Main thread, except the auth-code answer (see OnAuthCodeReturned).
class ServicesManager : public CorvaneMonoSingleton<ServicesManager> {
public:
    using BoolAction = std::function<void(bool)>;
    using ScorePage = platform::sdk::ScorePage;
    using UserProfile = platform::sdk::UserProfile;
    using PageAction = std::function<void(const std::optional<ScorePage>&)>;
    using ProfilesAction = std::function<void(const std::vector<UserProfile>&)>;

    static constexpr const char* hiScorePrefs = "hiScoreGG";
    static constexpr const char* kSignedInOncePref = "hasSignedInOnce";
    static constexpr float SIGN_IN_TIMEOUT = 8;
    static constexpr float kConnectionCheckSeconds = 2;

    // Rows of a leaderboard page.
    int mNumRow = 20;
    // An automatic backend sign-in started by the main menu is under way.
    bool isSigningServer = false;
    // A backend login completed on this device and no sign-out followed.
    bool hasSignedInBefore = false;
    // The automatic sign-in of this run is still to be tried.
    bool SingleSignOn = false;
    // The sign-in button to tell about the outcome (true signed in).
    BoolAction updateButtonStatusAction;
    // Settings (AccountSettings): the leaderboard's id and the connection check's host.
    std::string leaderboardId;
    std::string connectionCheckHost;

    void Awake() override;
    void Start() override;

    // ---- session
    void SignIn(BoolAction callback, bool silence);
    // The sign-in button: signs out when signed in, else signs in.
    void PlatformSignin(BoolAction UpdateButtonStatus);
    // The required-sign-in prompt's positive button: opens a backend session when none is
    // open; never signs out.
    void SigninToContinue(const std::string& data);
    // Starts the backend sign-in whatever `success` says.
    void SelfSignInCallBack(bool success);
    // Backend sign-in with a fresh server auth code.
    void SignInMarquelServer(const std::string& msg = "");
    void SignOut();
    void SetSignInStatus(bool isSigned);
    bool IsUserSignIn() const;
    // Without a callback: the answer now. With one: the answer after a server-time refresh,
    // or at once when offline or without a token; the result is then true.
    bool isAccessTokenValid(BoolAction cbresult = nullptr);
    void ShowRequiredSignIn();
    DialogConfirmation* showConnectionError(TextAction action);
    // Pings the connection-check host for up to 2 s; true when it answered.
    void checkInternetConnection(BoolAction action);

    // The platform's answer with a server auth code: any thread. It touches nothing here and
    // hands the code to the main thread. The code is never logged.
    static void OnAuthCodeReturned(const std::string& authCode);
    // A status of 0 or below is a success. Any thread, as above.
    static void PlayServerAuthenicateCallBack(int code, const std::string& authCode);

    // ---- leaderboard
    std::string GetLeaderboardID() const { return leaderboardId; }
    void LoadScores(const std::string& leaderboardID, platform::sdk::LeaderboardStart start,
                    int rowCount, platform::sdk::LeaderboardCollection collection,
                    platform::sdk::LeaderboardTimeSpan timeSpan, PageAction callback);
    // `timeSpanType`: the platform's time span (1 daily, 2 weekly, 3 all time).
    void LoadLeaderBoardData(bool isGlobal, int timeSpanType, PageAction callback);
    void LoadUserLeaderBoardData(bool isGlobal, int timeSpanType, PageAction callback);
    void LoadMoreLeaderBoardData(const std::string& token, PageAction callback);
    void LoadUsersFromIDs(const std::vector<std::string>& ids, ProfilesAction callback);
    void ReportScore(int score, BoolAction Callback);
    void GetMyScore();
    void UpdateMyScore(const std::optional<ScorePage>& data);
    void ShowLeaderboardUI();
    int MyHighScore() const;
    void SetMyHighScore(int value);

    // ---- the other mobile platform (no caller in this title)
    void callbackIOS_GameCenter_Authenticate() {}
    void checkCallbackFromGameCenter();
    engine::Routine CheckForAuthenticateResult();

    static platform::sdk::GameServices& Platform() { return platform::sdk::GameServices::Get(); }

private:
    // The main-thread half of the auth-code hand-over.
    void OnServerAuthCode(int code, const std::string& authCode);
    // Interactive platform sign-in behind a "_DIALOG_SIGNING_IN" loading dialog.
    void InteractiveSignIn();
    void OnInteractiveSignIn(bool success);
    engine::Routine CheckInternetConnectionIE(BoolAction action);
};
