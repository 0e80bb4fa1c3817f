#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::sdk {

// The platform's game services as the app uses them: sign-in of the device's player (silent
// or interactive), the one-time server auth code the studio backend takes as proof of that
// identity, sign-out, and the title's leaderboard.
//
// Threads: every call is made on the main thread. The auth code's answer may run on another
// thread; every other answer runs on the main thread, on a later frame.

// The leaderboard vocabulary, with the platform's numbers.
enum class LeaderboardStart : int32_t { TopScores = 1, PlayerCentered = 2 };
enum class LeaderboardCollection : int32_t { Public = 1, Social = 2 };
enum class LeaderboardTimeSpan : int32_t { Daily = 1, Weekly = 2, AllTime = 3 };

struct GameServicesConfig {
    bool requestServerAuthCode = false;
    bool forceRefresh = false;
    // Identity scopes, relative to the platform's API host ("auth/..."); the platform resolves
    // them.
    std::vector<std::string> scopes;
};

struct LocalUser {
    bool authenticated = false;
    std::string id;
    std::string userName;
};

struct LeaderboardScore {
    std::string userID;
    int32_t rank = 0;
    int64_t value = 0;
};

// One page of a leaderboard: its scores in rank order, the local player's own score when the
// player has one on that board, and the token that asks for the page after it ("" at the end).
struct ScorePage {
    std::vector<LeaderboardScore> scores;
    std::optional<LeaderboardScore> playerScore;
    std::string nextPageToken;
};

struct UserProfile {
    std::string id;
    std::string userName;
};

class GameServices {
public:
    using BoolAnswer = std::function<void(bool)>;
    using AuthCodeAnswer = std::function<void(const std::string& authCode)>;
    // None: the platform had no page to give (failure, no network).
    using PageAnswer = std::function<void(const std::optional<ScorePage>&)>;
    using ProfilesAnswer = std::function<void(const std::vector<UserProfile>&)>;

    virtual ~GameServices() = default;

    virtual void Initialize(const GameServicesConfig& config) = 0;
    // Makes the service the app's active social platform.
    virtual void Activate() = 0;
    virtual void Authenticate(bool silent, BoolAnswer done) = 0;
    virtual LocalUser localUser() const = 0;
    // "" when the user is not authenticated. The answer may run on another thread.
    virtual void GetAnotherServerAuthCode(bool reAuthenticate, AuthCodeAnswer done) = 0;
    virtual void SignOut() = 0;

    virtual void LoadScores(const std::string& leaderboardId, LeaderboardStart start,
                            int32_t rowCount, LeaderboardCollection collection,
                            LeaderboardTimeSpan timeSpan, PageAnswer done) = 0;
    virtual void LoadMoreScores(const std::string& token, int32_t rowCount, PageAnswer done) = 0;
    // Profiles of the known ids, in the order asked (unknown ids are left out).
    virtual void LoadUsers(const std::vector<std::string>& ids, ProfilesAnswer done) = 0;
    virtual void ReportScore(int64_t score, const std::string& leaderboardId, BoolAnswer done) = 0;
    // The platform's own leaderboard screen.
    virtual void ShowLeaderboardUI() = 0;

    // The device's game services: the recording stand-in (RecordingGameServices) unless one
    // was installed. Main thread.
    static GameServices& Get();
    // Installs `services` (none: back to a fresh stand-in).
    static void Install(std::shared_ptr<GameServices> services);
};

}  // namespace platform::sdk
