/*
 * Simulates a game-services account and leaderboard in memory. A request is recorded first;
 * sign-in, auth-code and page requests then draw an outcome from their script queue, or from
 * reachability when it is empty. Results are worked out at the call and wrapped in a closure,
 * which Answer posts to the main thread or holds back for a test. Auth codes instead go out on
 * their own threads, which the destructor joins. Apart from those threads' list and counter, the
 * state has no lock.
 */
#include "platform/sdk/RecordingGameServices.h"

#include <algorithm>
#include <charconv>

#include "engine/core/MainThread.h"
#include "engine/io/Device.h"

namespace platform::sdk {

namespace {

bool Reachable() {
    return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
}

std::string Num(int64_t v) {
    return std::to_string(v);
}

// Accepts a number only if it fills the whole text: "12" gives 12, while "", "12x" and values
// beyond 32 bits give nothing.
std::optional<int32_t> ParseInt(std::string_view text) {
    int32_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

// "board:<collection>:<span>:<offset>".
std::string Token(LeaderboardCollection c, LeaderboardTimeSpan s, int32_t offset) {
    return "board:" + Num(static_cast<int32_t>(c)) + ":" + Num(static_cast<int32_t>(s)) + ":" +
           Num(offset);
}

struct ParsedToken {
    LeaderboardCollection collection;
    LeaderboardTimeSpan timeSpan;
    int32_t offset;
};

// Reverses Token and rejects anything it could not have made, so the enum casts below stay in
// range. "board:1:3:25" gives collection 1, span 3, offset 25.
std::optional<ParsedToken> ParseToken(const std::string& token) {
    if (!token.starts_with("board:")) return std::nullopt;
    std::vector<int32_t> parts;
    size_t pos = 6;
    // The <= lets an empty last field be parsed and refused: "board:1:2:" fails here instead of
    // passing as two numbers.
    while (pos <= token.size()) {
        size_t end = token.find(':', pos);
        if (end == std::string::npos) end = token.size();
        auto v = ParseInt(std::string_view(token).substr(pos, end - pos));
        if (!v) return std::nullopt;
        parts.push_back(*v);
        pos = end + 1;
    }
    if (parts.size() != 3 || parts[0] < 1 || parts[0] > 2 || parts[1] < 1 || parts[1] > 3 ||
        parts[2] < 0)
        return std::nullopt;
    return ParsedToken{static_cast<LeaderboardCollection>(parts[0]),
                       static_cast<LeaderboardTimeSpan>(parts[1]), parts[2]};
}

}  // namespace

RecordingGameServices::RecordingGameServices() = default;

RecordingGameServices::~RecordingGameServices() {
    // Must come first: the threads use this object's members, and destroying a joinable
    // std::thread terminates the process.
    JoinAuthCodeThreads();
}

void RecordingGameServices::Record(std::string name, std::vector<std::string> args) {
    calls_.push_back({std::move(name), std::move(args)});
}

std::vector<RecordingGameServices::Call> RecordingGameServices::CallsNamed(
    const std::string& name) const {
    std::vector<Call> out;
    for (auto& c : calls_)
        if (c.name == name) out.push_back(c);
    return out;
}

size_t RecordingGameServices::CountOf(const std::string& name) const {
    return static_cast<size_t>(
        std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.name == name; }));
}

// Uses up one scripted outcome per call. A script with times 2 serves two requests and is then
// removed; a negative one stays at the front, so scripts queued behind it are not reached.
RecordingGameServices::Outcome RecordingGameServices::Next(std::deque<Script>& scripts) {
    while (!scripts.empty() && scripts.front().times == 0) scripts.pop_front();
    if (scripts.empty()) return Reachable() ? Outcome::Success : Outcome::NoNetwork;
    Script& s = scripts.front();
    Outcome o = s.outcome;
    if (s.times > 0 && --s.times == 0) scripts.pop_front();
    return o;
}

// Keeps leaderboard answers back while holding is on; sign-in passes false and is posted
// regardless.
void RecordingGameServices::Answer(std::function<void()> answer, bool leaderboard) {
    if (leaderboard && hold_) {
        held_.push_back(std::move(answer));
        return;
    }
    engine::MainThread::Post(std::move(answer));
}

// ---- GameServices

void RecordingGameServices::Initialize(const GameServicesConfig& config) {
    config_ = config;
    initialized_ = true;
    Record("Initialize", {config.requestServerAuthCode ? "serverAuthCode" : "",
                          config.forceRefresh ? "forceRefresh" : ""});
}

void RecordingGameServices::Activate() {
    activated_ = true;
    Record("Activate", {});
}

void RecordingGameServices::Authenticate(bool silent, BoolAnswer done) {
    Record("Authenticate", {silent ? "silent" : "interactive"});
    Outcome o = Next(signInScripts_);
    // Even a scripted Success fails a silent sign-in when the player is neither remembered nor
    // signed in.
    bool ok = o == Outcome::Success && (!silent || remembered_ || authenticated_);
    if (ok) {
        // Changed at the call, so localUser() shows the player before done runs. A failed attempt
        // does not sign out a player already in.
        authenticated_ = true;
        remembered_ = true;
    }
    Answer(
        [done = std::move(done), ok] {
            if (done) done(ok);
        },
        false);
}

LocalUser RecordingGameServices::localUser() const {
    LocalUser u;
    u.authenticated = authenticated_;
    if (authenticated_) {
        u.id = playerId_;
        u.userName = playerName_;
    }
    return u;
}

void RecordingGameServices::GetAnotherServerAuthCode(bool reAuthenticate, AuthCodeAnswer done) {
    // The code is a credential: the record names the request only.
    Record("GetAnotherServerAuthCode", {reAuthenticate ? "reAuthenticate" : ""});
    // Drawn before done is checked, so a request without a callback still uses up a script.
    Outcome o = Next(authCodeScripts_);
    std::string code = (o == Outcome::Success && authenticated_) ? authCode_ : std::string();
    if (!done) return;
    if (authCodeOnCaller_) {
        done(code);
        return;
    }
    // Held while the thread is added to the list; the new thread waits for it before counting
    // itself.
    std::lock_guard lock(threadsLock_);
    threads_.emplace_back([this, done = std::move(done), code = std::move(code)] {
        {
            std::lock_guard inner(threadsLock_);
            ++foreignAnswers_;
        }
        // Runs after the count and outside the lock, so done may call authCodeThreadCount().
        done(code);
    });
}

void RecordingGameServices::SignOut() {
    Record("SignOut", {});
    authenticated_ = false;
    // Forgotten as well, so a silent sign-in fails until an interactive one succeeds.
    remembered_ = false;
}

void RecordingGameServices::LoadScores(const std::string& leaderboardId, LeaderboardStart start,
                                       int32_t rowCount, LeaderboardCollection collection,
                                       LeaderboardTimeSpan timeSpan, PageAnswer done) {
    Record("LoadScores",
           {leaderboardId, Num(static_cast<int32_t>(start)), Num(rowCount),
            Num(static_cast<int32_t>(collection)), Num(static_cast<int32_t>(timeSpan))});
    std::optional<ScorePage> page;
    // The page is built now; board changes made while the answer is held do not show in it.
    if (Next(scoreScripts_) == Outcome::Success)
        page = Page(collection, timeSpan, start, 0, rowCount);
    Answer(
        [done = std::move(done), page = std::move(page)] {
            if (done) done(page);
        },
        true);
}

void RecordingGameServices::LoadMoreScores(const std::string& token, int32_t rowCount,
                                           PageAnswer done) {
    Record("LoadMoreScores", {token, Num(rowCount)});
    std::optional<ScorePage> page;
    auto parsed = ParseToken(token);
    // Next is evaluated first, so a malformed token still uses up a script before giving no page.
    if (Next(scoreScripts_) == Outcome::Success && parsed)
        page = Page(parsed->collection, parsed->timeSpan, LeaderboardStart::TopScores,
                    parsed->offset, rowCount);
    Answer(
        [done = std::move(done), page = std::move(page)] {
            if (done) done(page);
        },
        true);
}

void RecordingGameServices::LoadUsers(const std::vector<std::string>& ids, ProfilesAnswer done) {
    Record("LoadUsers", ids);
    std::vector<UserProfile> profiles;
    for (const auto& id : ids) {
        // The player's own name comes from the account, even without a board row.
        if (id == playerId_) {
            profiles.push_back({id, playerName_});
            continue;
        }
        auto it = std::find_if(board_.begin(), board_.end(),
                               [&](const BoardEntry& e) { return e.userId == id; });
        // Unknown ids are left out, so the answer can be shorter than the request and must be
        // matched by id, not position.
        if (it != board_.end()) profiles.push_back({id, it->userName});
    }
    Answer(
        [done = std::move(done), profiles = std::move(profiles)] {
            if (done) done(profiles);
        },
        true);
}

void RecordingGameServices::ReportScore(int64_t score, const std::string& leaderboardId,
                                        BoolAnswer done) {
    Record("ReportScore", {Num(score), leaderboardId});
    // Score scripts play no part here; only sign-in and reachability decide.
    bool ok = authenticated_ && Reachable();
    if (ok) {
        auto it = std::find_if(board_.begin(), board_.end(),
                               [&](const BoardEntry& e) { return e.userId == playerId_; });
        if (it == board_.end())
            board_.push_back({playerId_, playerName_, score, false, 0});
        else if (score > it->value) {
            // Only a better score replaces the row, and it counts as today's. An equal or lower
            // one leaves the board alone but still answers true.
            it->value = score;
            it->daysAgo = 0;
        }
    }
    Answer(
        [done = std::move(done), ok] {
            if (done) done(ok);
        },
        true);
}

void RecordingGameServices::ShowLeaderboardUI() {
    Record("ShowLeaderboardUI", {});
}

// ---- the account and the board

void RecordingGameServices::SetPlayer(std::string id, std::string userName, std::string authCode) {
    playerId_ = std::move(id);
    playerName_ = std::move(userName);
    authCode_ = std::move(authCode);
}

void RecordingGameServices::SetRemembered(bool remembered) {
    remembered_ = remembered;
}

void RecordingGameServices::SetAuthenticated(bool authenticated) {
    authenticated_ = authenticated;
    // Signing out this way keeps the player remembered, unlike SignOut.
    if (authenticated) remembered_ = true;
}

void RecordingGameServices::AddScore(BoardEntry entry) {
    board_.push_back(std::move(entry));
}

void RecordingGameServices::ClearBoard() {
    board_.clear();
}

std::vector<RecordingGameServices::BoardEntry> RecordingGameServices::Board(
    LeaderboardCollection collection, LeaderboardTimeSpan timeSpan) const {
    std::vector<BoardEntry> out;
    for (const auto& e : board_) {
        // An entry with daysAgo 1 leaves the daily board but stays on the weekly one up to 6.
        if (timeSpan == LeaderboardTimeSpan::Daily && e.daysAgo >= 1) continue;
        if (timeSpan == LeaderboardTimeSpan::Weekly && e.daysAgo >= 7) continue;
        if (collection == LeaderboardCollection::Social && !e.friendOfPlayer &&
            e.userId != playerId_)
            continue;
        out.push_back(e);
    }
    // Stable, so equal scores keep the order in which they were added.
    std::stable_sort(out.begin(), out.end(),
                     [](const BoardEntry& a, const BoardEntry& b) { return a.value > b.value; });
    return out;
}

// Cuts rowCount rows from the sorted board and adds the player's own row. The offset counts only
// for TopScores; PlayerCentered works out its own.
ScorePage RecordingGameServices::Page(LeaderboardCollection collection,
                                      LeaderboardTimeSpan timeSpan, LeaderboardStart start,
                                      int32_t offset, int32_t rowCount) const {
    auto board = Board(collection, timeSpan);
    const int32_t n = static_cast<int32_t>(board.size());
    // Ranks are one-based positions in the filtered board, so ties get different ranks and a
    // player's rank can differ between boards.
    auto score = [&](int32_t i) {
        return LeaderboardScore{board[i].userId, i + 1, board[i].value};
    };
    ScorePage page;
    int32_t own = -1;
    for (int32_t i = 0; i < n; ++i)
        if (board[i].userId == playerId_) own = i;
    if (own >= 0 && authenticated_) page.playerScore = score(own);
    // The player's score is already set, so a request for no rows still returns it.
    if (rowCount < 1) return page;
    if (start == LeaderboardStart::PlayerCentered) {
        if (!page.playerScore) return page;
        // Puts the player mid-page. With own 6 and rowCount 5 the offset is 4, giving ranks 5 to
        // 9; near the top it stops at 0.
        offset = std::max(0, own - rowCount / 2);
    }
    const int32_t end = std::min(n, offset + rowCount);
    for (int32_t i = offset; i < end; ++i) page.scores.push_back(score(i));
    // A token is given only when rows remain: 10 entries read 4 at a time give offsets 4 and 8,
    // then none.
    if (start == LeaderboardStart::TopScores && end < n)
        page.nextPageToken = Token(collection, timeSpan, end);
    return page;
}

// ---- scripts

void RecordingGameServices::ScriptSignIn(Outcome outcome, int times) {
    signInScripts_.push_back({outcome, times});
}

void RecordingGameServices::ScriptAuthCode(Outcome outcome, int times) {
    authCodeScripts_.push_back({outcome, times});
}

void RecordingGameServices::ScriptScores(Outcome outcome, int times) {
    scoreScripts_.push_back({outcome, times});
}

// Switching this off affects new answers only; those already held wait for ReleaseHeldAnswers.
void RecordingGameServices::HoldLeaderboardAnswers(bool hold) {
    hold_ = hold;
}

void RecordingGameServices::ReleaseHeldAnswers() {
    // Emptied before posting, so the held count is already zero; answers go out in the order they
    // were held.
    auto held = std::move(held_);
    held_.clear();
    for (auto& a : held) engine::MainThread::Post(std::move(a));
}

size_t RecordingGameServices::authCodeThreadCount() const {
    std::lock_guard lock(threadsLock_);
    return foreignAnswers_;
}

// Must not be called from an auth-code callback running on one of these threads, as a thread
// cannot join itself.
void RecordingGameServices::JoinAuthCodeThreads() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(threadsLock_);
        // Swapped out so the joins happen without the lock, which the threads need for their
        // count; joining under it could deadlock.
        threads.swap(threads_);
    }
    for (auto& t : threads)
        if (t.joinable()) t.join();
}

// ---- the process-wide instance

namespace {
std::shared_ptr<GameServices>& Installed() {
    static std::shared_ptr<GameServices> services;
    return services;
}
}  // namespace

// Creates a recording instance on first use, or after a null was installed. The reference does not
// own the object, so it should not be kept across Install.
GameServices& GameServices::Get() {
    auto& s = Installed();
    if (!s) s = std::make_shared<RecordingGameServices>();
    return *s;
}

void GameServices::Install(std::shared_ptr<GameServices> services) {
    // The one replaced may still have auth-code threads running: they end before it goes.
    Installed() = std::move(services);
}

}  // namespace platform::sdk
