#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdk/GameServices.h"

namespace platform::sdk {

// The game services of a device without the platform's plug-in: the desktop build and the
// tests. It plays one platform account (SetPlayer) and one leaderboard (AddScore), answers on
// the next frame through the main-thread queue, hands the auth code over on a thread of its
// own, and records every call.
//
// Outcomes are scripted per kind of request (sign-in, auth code, leaderboard pages); without
// a script a request succeeds while the device is reachable (engine::Application) and ends
// with NoNetwork otherwise. Sign-in: Success authenticates the player (a silent sign-in only
// when the platform remembers the player from an earlier interactive one); any other outcome
// answers false. Auth code: Success gives the player's code when authenticated, else ""; any
// other outcome gives "". Pages: Success gives the page; any other outcome gives none.
//
// The desktop build signs in against the local backend: the player's auth code is what the
// backend's login receives (the local backend maps codes to its accounts).
class RecordingGameServices : public GameServices {
public:
    enum class Outcome { Success, Cancelled, Failure, NoNetwork };

    struct Call {
        std::string name;
        std::vector<std::string> args;
    };

    // A score on the title's board. Friends of the player appear on the social board, as does
    // the player; `daysAgo` decides the daily (0) and weekly (below 7) boards.
    struct BoardEntry {
        std::string userId;
        std::string userName;
        int64_t value = 0;
        bool friendOfPlayer = false;
        int daysAgo = 0;
    };

    static constexpr const char* kDefaultPlayerId = "g0000000000000000001";
    static constexpr const char* kDefaultPlayerName = "Player";
    static constexpr const char* kDefaultAuthCode = "desktop-auth-code";

    RecordingGameServices();
    ~RecordingGameServices() override;

    // ---- GameServices
    void Initialize(const GameServicesConfig& config) override;
    void Activate() override;
    void Authenticate(bool silent, BoolAnswer done) override;
    LocalUser localUser() const override;
    void GetAnotherServerAuthCode(bool reAuthenticate, AuthCodeAnswer done) override;
    void SignOut() override;
    void LoadScores(const std::string& leaderboardId, LeaderboardStart start, int32_t rowCount,
                    LeaderboardCollection collection, LeaderboardTimeSpan timeSpan,
                    PageAnswer done) override;
    void LoadMoreScores(const std::string& token, int32_t rowCount, PageAnswer done) override;
    void LoadUsers(const std::vector<std::string>& ids, ProfilesAnswer done) override;
    void ReportScore(int64_t score, const std::string& leaderboardId, BoolAnswer done) override;
    void ShowLeaderboardUI() override;

    // ---- the account and the board
    void SetPlayer(std::string id, std::string userName, std::string authCode);
    // The platform remembers the player (a silent sign-in can succeed).
    void SetRemembered(bool remembered);
    bool remembered() const { return remembered_; }
    // Signs the player in or out on the platform at once, as if it had happened before.
    void SetAuthenticated(bool authenticated);
    void AddScore(BoardEntry entry);
    void ClearBoard();

    // ---- scripts
    // The next `times` requests of that kind end with `outcome` (negative: all from now on).
    void ScriptSignIn(Outcome outcome, int times = 1);
    void ScriptAuthCode(Outcome outcome, int times = 1);
    void ScriptScores(Outcome outcome, int times = 1);
    // While held, leaderboard answers (pages, profiles, score reports) wait until released.
    void HoldLeaderboardAnswers(bool hold);
    void ReleaseHeldAnswers();
    size_t heldAnswerCount() const { return held_.size(); }
    // Auth codes answered on the calling thread instead of a thread of their own.
    void SetAuthCodeOnCallerThread(bool onCaller) { authCodeOnCaller_ = onCaller; }

    // ---- what was asked
    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call> CallsNamed(const std::string& name) const;
    size_t CountOf(const std::string& name) const;
    void ClearCalls() { calls_.clear(); }
    const GameServicesConfig& config() const { return config_; }
    bool initialized() const { return initialized_; }
    bool activated() const { return activated_; }
    // Threads that ran an auth-code answer (a thread id other than the caller's).
    size_t authCodeThreadCount() const;
    // Waits for the auth-code threads to end.
    void JoinAuthCodeThreads();

private:
    struct Script {
        Outcome outcome = Outcome::Success;
        int times = 0;  // negative: for ever
    };
    Outcome Next(std::deque<Script>& scripts);
    void Answer(std::function<void()> answer, bool leaderboard);
    void Record(std::string name, std::vector<std::string> args);
    // The board for a collection and time span, best first.
    std::vector<BoardEntry> Board(LeaderboardCollection collection,
                                  LeaderboardTimeSpan timeSpan) const;
    ScorePage Page(LeaderboardCollection collection, LeaderboardTimeSpan timeSpan,
                   LeaderboardStart start, int32_t offset, int32_t rowCount) const;

    GameServicesConfig config_;
    bool initialized_ = false;
    bool activated_ = false;
    std::string playerId_ = kDefaultPlayerId;
    std::string playerName_ = kDefaultPlayerName;
    std::string authCode_ = kDefaultAuthCode;
    bool authenticated_ = false;
    bool remembered_ = false;
    std::vector<BoardEntry> board_;
    std::deque<Script> signInScripts_, authCodeScripts_, scoreScripts_;
    bool hold_ = false;
    std::vector<std::function<void()>> held_;
    bool authCodeOnCaller_ = false;
    std::vector<Call> calls_;

    mutable std::mutex threadsLock_;
    std::vector<std::thread> threads_;
    size_t foreignAnswers_ = 0;  // guarded by threadsLock_
};

}  // namespace platform::sdk
