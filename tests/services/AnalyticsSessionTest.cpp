// Analytics sessions, activity, connectivity reports and the pending attribution list, through
// the frame loop on a manual clock.
#include "engine/input/InputSystem.h"
#include "engine/io/Prefs.h"
#include "framework/MyTime.h"
#include "platform/sdk/AttributionSdk.h"
#include "services/AnalyticsManager.h"
#include "services/FirebaseManager.h"
#include "tests/services/ServicesFixture.h"

namespace {

using platform::sdk::AttributionSdk;
using Params = AnalyticsManager::Params;
using svc::Utc;

// The attribution events sent, in order, as (name, parameters).
std::vector<std::pair<std::string, Params>> Attributed() {
    std::vector<std::pair<std::string, Params>> out;
    // calls() records other operations too, so only those with op "SendEvent" are kept.
    for (const auto& c : AttributionSdk::calls())
        if (c.op == "SendEvent") out.emplace_back(c.name, c.params);
    return out;
}
// Narrows the list to one event name, keeping the order sent. The temporary returned by the other
// overload lives until the loop ends, so the references into it stay valid.
std::vector<Params> Attributed(const std::string& name) {
    std::vector<Params> out;
    for (auto& [n, p] : Attributed())
        if (n == name) out.push_back(p);
    return out;
}

// Session times are kept as decimal text in milliseconds, too large for a 32-bit integer. A
// missing key reads as 0, the same value that stands for no session.
int64_t Stored(const char* key) {
    return std::stoll(engine::Prefs::GetString(key, "0"));
}

// Compares what each step leaves in three places: the stored session keys, the events recorded by
// the attribution service, and the manager's batch. Times are in milliseconds, so the thirty idle
// minutes are 1800000.
class AnalyticsSessionTest : public svc::ServicesTest {
protected:
    // Managers made, then the clock set, then the start: the session starts exactly at `at`.
    void StartAt(int64_t at) {
        MakeManagers();
        SetNow(at);
        GiveConsent(true);
        StartServices();
        // Keeps running frames until isFBinit leaves 0, whatever value it takes then. A failed
        // ASSERT leaves only StartAt, not the test that called it.
        ASSERT_TRUE(FrameUntil([&] { return firebase->isFBinit != 0; }));
    }
    std::vector<Params> Batched(AnalyticsManager::EEvent type) {
        std::vector<Params> out;
        for (const auto& e : analytics->mListEvent)
            if (e.Type == type) out.push_back(e.Data);
        return out;
    }
};

TEST_F(AnalyticsSessionTest, AnIdleSessionEndsAfterThirtyMinutesAndTheNextStartsASecondLater) {
    const int64_t start = Utc(2026, 1, 1, 10);
    StartAt(start);
    EXPECT_EQ(Stored("SessionStart"), start);
    // The id joins a number and the start time. It is 0 for this session and 1 for the one that
    // follows at the end of the test.
    EXPECT_EQ(engine::Prefs::GetString("SessionID"), "ses0_" + std::to_string(start));
    EXPECT_EQ(Stored("SessionEnd"), start + 1800000);
    AnalyticsManager::CountSave();
    AnalyticsManager::CountSave();

    // Stops one second short of the 1800 s, so a session ended too early would already show.
    Run(1799, 0.5);
    EXPECT_TRUE(Attributed("session_length").empty());
    // Brings the clock to 1800.5 s. Whether the end is noticed at 1800.0 or at 1800.5, the whole
    // seconds reported are 1800.
    Run(1.5, 0.5);
    const Params length{{"ses_id", "ses0_" + std::to_string(start)}, {"num_sec", "1800"}};
    // The length goes to both pipelines, the saves to attribution only.
    EXPECT_EQ(Attributed("session_length"), std::vector<Params>{length});
    EXPECT_EQ(Batched(AnalyticsManager::EEvent::session_length), std::vector<Params>{length});
    EXPECT_EQ(
        Attributed("saves_used"),
        (std::vector<Params>{{{"ses_id", "ses0_" + std::to_string(start)}, {"num_save", "2"}}}));
    EXPECT_TRUE(Batched(AnalyticsManager::EEvent::saves_used).empty());
    // The two saves were reported with the session that ended, so the counter has to start again
    // from 0 for the next.
    EXPECT_EQ(engine::Prefs::GetInt("SessionSave"), 0);
    EXPECT_EQ(engine::Prefs::GetString("SessionStart"), "0");
    EXPECT_EQ(engine::Prefs::GetString("SessionEnd"), "0");

    // The next start is aimed one second after the end, so taking 1000 ms off gives the moment the
    // session ended without knowing which frame noticed it.
    const int64_t ended = analytics->mSessionTargetNewTime - 1000;
    EXPECT_LE(ended, Now());
    Run(0.5, 0.5);
    EXPECT_EQ(Stored("SessionStart"), 0) << "not within the second";
    Run(1, 0.5);
    const int64_t next = Stored("SessionStart");
    // The start comes strictly after the second has passed. The upper bound adds one frame of 0.5
    // s, the longest the frame loop can be late in noticing.
    EXPECT_GT(next, ended + 1000);
    EXPECT_LE(next, ended + 1500);
    EXPECT_EQ(engine::Prefs::GetString("SessionID"), "ses1_" + std::to_string(next));
}

TEST_F(AnalyticsSessionTest, AnActiveSessionEndsAtMidnightUtc) {
    const int64_t start = Utc(2026, 1, 1, 23, 50);
    StartAt(start);
    // Active all along; frames of 0.7 s never land on midnight itself.
    while (Now() < Utc(2026, 1, 2, 0, 0, 1)) {
        // Once the first seconds are over, each call moves the idle end 30 minutes ahead, so
        // inactivity can't be what ends this session.
        analytics->OnPlayerAction();
        Run(0.7, 0.7);
    }
    // From 23:50 to midnight is 600 s. The frame that notices midnight is less than 0.7 s late, so
    // cutting to whole seconds still gives 600.
    EXPECT_EQ(
        Attributed("session_length"),
        (std::vector<Params>{{{"ses_id", "ses0_" + std::to_string(start)}, {"num_sec", "600"}}}));
    Run(1.5, 0.5);
    const int64_t next = Stored("SessionStart");
    EXPECT_GT(next, Utc(2026, 1, 2) + 1000);
    // The 2200 ms are the worst case: 700 for the frame that notices midnight, 1000 for the gap
    // between sessions and 500 for the frame that starts the next one.
    EXPECT_LE(next, Utc(2026, 1, 2) + 2200);
}

TEST_F(AnalyticsSessionTest, TheStoredSessionIsEndedOrResumedAtTheStart) {
    const int64_t now = Utc(2026, 2, 1, 12);
    // Three days back, so the stored end, 30 minutes after this start, is long past.
    const int64_t old = now - 3 * 86400000LL;
    struct Case {
        const char* name;
        // Kept as text because the preferences hold text, which also lets a row store something
        // that isn't a number.
        std::string start, pause, end;
        // Expected: a length reported at the start, and the start of the running session.
        std::optional<std::string> reported;
        // Equal to the stored start when the session is resumed, and to `now` when a new one
        // begins.
        int64_t runningStart;
    };
    const Case cases[] = {
        // Expired while away: ended at the stored pause time, whatever its length.
        {"expired", std::to_string(old), std::to_string(old + 3000), std::to_string(old + 1800000),
         "3", now},
        // No pause stored (ended without going to the background): resumed, whatever its age.
        {"no pause", std::to_string(old), "0", std::to_string(old + 1800000), std::nullopt, old},
        {"end still ahead", std::to_string(now - 60000), std::to_string(now - 50000),
         std::to_string(now + 60000), std::nullopt, now - 60000},
        // Times that are not decimal read as 0: a new session.
        {"not decimal", "12ab", "x", "1e9", std::nullopt, now},
        {"none stored", "0", "0", "0", std::nullopt, now},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored state has to be written before StartAt, which makes the managers and starts
        // the services. The 4 reappears in the expected ids as "ses4_".
        engine::Prefs::SetInt("AppOpen", 4);
        engine::Prefs::SetString("SessionID", "ses4_stored");
        engine::Prefs::SetString("SessionStart", c.start);
        engine::Prefs::SetString("SessionPause", c.pause);
        engine::Prefs::SetString("SessionEnd", c.end);
        StartAt(now);
        auto lengths = Attributed("session_length");
        if (c.reported) {
            ASSERT_EQ(lengths.size(), 1u);
            // The length is reported under the stored id, that of the session it belongs to, and
            // not under the id of the session starting now. The pause 3000 ms after the start
            // gives "3".
            EXPECT_EQ(lengths[0], (Params{{"ses_id", "ses4_stored"}, {"num_sec", *c.reported}}));
            // The number of saves is sent along with the length, even though this test counts no
            // save.
            EXPECT_EQ(Attributed("saves_used").size(), 1u);
        } else {
            EXPECT_TRUE(lengths.empty());
        }
        EXPECT_EQ(Stored("SessionStart"), c.runningStart);
        // A resumed session doesn't keep "ses4_stored" either: its id is built again from the
        // start it resumes.
        EXPECT_EQ(engine::Prefs::GetString("SessionID"), "ses4_" + std::to_string(c.runningStart));
        RestartApp(0);
        // Empties the recorded calls; otherwise the length of the expired row would still be found
        // in the rows that expect none.
        AttributionSdk::ResetForTesting();
    }
}

TEST_F(AnalyticsSessionTest, AResumedSessionCountsItsLengthFromItsOldStart) {
    const int64_t now = Utc(2026, 2, 1, 12);
    const int64_t old = now - 3 * 86400000LL;
    engine::Prefs::SetString("SessionStart", std::to_string(old));
    engine::Prefs::SetString("SessionEnd", std::to_string(old + 1800000));
    StartAt(now);
    // One second more than the 30 idle minutes, which count from this start and not from the
    // stored one.
    Run(1801, 1);
    auto lengths = Attributed("session_length");
    ASSERT_EQ(lengths.size(), 1u);
    const int64_t ended = analytics->mSessionTargetNewTime - 1000;
    EXPECT_EQ(lengths[0][1].second, std::to_string((ended - old) / 1000));
    // Three days are 259200 s. Strictly more than that shows the session ran on after the start
    // instead of being ended there.
    EXPECT_GT(std::stoll(lengths[0][1].second), 3 * 86400);
}

TEST_F(AnalyticsSessionTest, AnUnforcedEndLessThanTenSecondsAfterTheStartIsIgnored) {
    // A stored start just short of the end target (the clock was set back meanwhile).
    const int64_t now = Utc(2026, 2, 1, 12);
    // The stored start lies 1795 s ahead and the end target 1800 s ahead, which leaves 5 s between
    // them where ten are needed.
    engine::Prefs::SetString("SessionStart", std::to_string(now + 1795000));
    engine::Prefs::SetString("SessionEnd", std::to_string(now + 1800000));
    StartAt(now);
    Run(1801, 1);
    EXPECT_TRUE(Attributed("session_length").empty()) << "seen 6 s after its start: ignored";
    // At 1804 s the session is 9 s old, still under the ten.
    Run(3, 1);
    EXPECT_TRUE(Attributed("session_length").empty());
    // The clock passes 1805 s, which is 10 s after the stored start. The ignored end isn't lost:
    // it is tried again in later frames until it is accepted.
    Run(2, 1);
    ASSERT_EQ(Attributed("session_length").size(), 1u) << "reported once 10 s have passed";
    EXPECT_EQ(Attributed("session_length")[0][1],
              (std::pair<std::string, std::string>{"num_sec", "10"}));
}

TEST_F(AnalyticsSessionTest, ActivityPushesTheEndOnlyWhileASessionRunsAndAfterItsFirstSeconds) {
    StartAt(Utc(2026, 1, 1, 10));
    const int64_t firstEnd = analytics->mSessionTargetEndTime;
    auto* mouse = engine::InputSystem::AddMouse();
    Run(5);
    engine::InputSystem::MousePress(engine::MouseButton::Left, mouse);
    // The press is picked up by the frame, so it needs one to run; OnPlayerAction further down
    // takes effect without one.
    Frame();
    engine::InputSystem::MouseRelease(engine::MouseButton::Left, mouse);
    EXPECT_EQ(analytics->mSessionTargetEndTime, firstEnd) << "a press in the first 10 s";

    Run(60);
    engine::InputSystem::MousePress(engine::MouseButton::Left, mouse);
    Frame();
    engine::InputSystem::MouseRelease(engine::MouseButton::Left, mouse);
    EXPECT_EQ(analytics->mSessionTargetEndTime, Now() + 1800000) << "a press";
    Run(60);
    analytics->OnPlayerAction();
    EXPECT_EQ(analytics->mSessionTargetEndTime, Now() + 1800000) << "player input";
    Run(60);
    // No input is involved here: queueing the event moves the end by itself.
    analytics->LeaderboardOpen();
    EXPECT_EQ(analytics->mSessionTargetEndTime, Now() + 1800000) << "a queued event";

    // Between two sessions nothing sets an end.
    Run(1801, 1);
    ASSERT_FALSE(Attributed("session_length").empty());
    // -1 stands for no end set. The 1801 s stop in the gap after the session ended, since the next
    // one needs more than another second.
    ASSERT_EQ(analytics->mSessionTargetEndTime, -1);
    analytics->OnPlayerAction();
    analytics->LeaderboardOpen();
    EXPECT_EQ(analytics->mSessionTargetEndTime, -1);
}

// A disconnect is held back and sent just before the next connect, under the session id of its own
// moment. Of two disconnects in a row the later one counts, and one that no connect follows sends
// nothing.
TEST_F(AnalyticsSessionTest, ConnectivityReportsGoToAttributionWithTheSessionOfTheirMoment) {
    StartAt(Utc(2026, 1, 1, 10));
    struct Case {
        std::vector<std::pair<bool, const char*>> reports;  // connected, session id then
        std::vector<std::pair<std::string, Params>> sent;
    };
    const Case cases[] = {
        {{{false, "s1"}, {true, "s2"}},
         {{"session_without_connectivity", {{"ses_id", "s1"}}},
          {"session_with_connectivity", {{"ses_id", "s2"}}}}},
        {{{false, "s1"}, {false, "s2"}, {true, "s3"}},
         {{"session_without_connectivity", {{"ses_id", "s2"}}},
          {"session_with_connectivity", {{"ses_id", "s3"}}}}},
        {{{true, "s1"}}, {{"session_with_connectivity", {{"ses_id", "s1"}}}}},
        {{{false, "s1"}}, {}},
    };
    for (const Case& c : cases) {
        // Starts each case with an empty call list and a running service, so that the events go
        // out at once rather than waiting for frames.
        AttributionSdk::ResetForTesting();
        AttributionSdk::Init(kKey, "", {});
        AttributionSdk::Start();
        analytics->trackdisconnect = nullptr;
        for (const auto& [connected, id] : c.reports) {
            // The id changes before each report: in the first case the disconnect must still carry
            // "s1" although it is sent when the id is already "s2".
            engine::Prefs::SetString("SessionID", id);
            analytics->OnInternetConnectChanged(connected);
        }
        EXPECT_EQ(Attributed(), c.sent);
    }
    EXPECT_TRUE(analytics->mListEvent.empty()) << "none of them is batched";
}

TEST_F(AnalyticsSessionTest, PendingAttributionEventsLeaveOnePerFrameOnceStarted) {
    MakeManagers();
    analytics->SendRewindEvent("a");
    analytics->SendRewindEvent("b");
    analytics->_SendToAppsFlyer("Mixed_Case", {{"k", "v"}});
    Run(2);
    EXPECT_TRUE(Attributed().empty()) << "held while the service is not started";
    EXPECT_EQ(analytics->_listPendingEvents.size(), 3u);

    GiveConsent(true);
    analytics->Init();
    analytics->SendRewindEvent("late");  // raised after the start: out at once
    // "late" overtakes the three held events, which keep their own order. The last of them is sent
    // in lower case.
    const std::vector<std::string> expected{"late", "a", "b", "mixed_case"};
    std::vector<std::string> order;
    for (size_t frame = 0; frame < 3; ++frame) {
        auto sent = Attributed();
        // Counted before the frame runs: 1 for "late", then 2 and 3. The third frame sends the
        // last held event, which makes four.
        EXPECT_EQ(sent.size(), 1 + frame) << "one a frame";
        Frame();
    }
    // Both held rewind events and the late one share a name, so their status value stands in for
    // it.
    for (auto& [name, params] : Attributed())
        order.push_back(name == "rewind" ? params[0].second : name);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(Attributed().back().second, (Params{{"k", "v"}}));
    EXPECT_TRUE(analytics->_listPendingEvents.empty());
}

}  // namespace
