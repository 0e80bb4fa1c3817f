/*
 * Runs the reachability poll and the ping-based connection check of NetworkManager in a simulated
 * world, where the tests set the platform's connection state and the ping replies and step the
 * frames by hand. A recorder sits between the poll and the analytics manager, so a test can read
 * the reports while the analytics still receives them. The first fixture builds only the analytics
 * side and leaves the monitor to StartMonitor, so a test can choose the connection state before
 * the first poll. The ping fixture builds on it, goes offline, starts the monitor at once and
 * collects the answers with their game time.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "framework/FrameworkSeams.h"
#include "framework/Installed.h"
#include "framework/NetworkManager.h"
#include "services/AnalyticsManager.h"
#include "tests/support/WorldFixture.h"

using engine::NetworkReachability;

namespace {

// Notes each reachability report on its way to the analytics manager.
class RecordingReports : public IAnalyticsReports {
public:
    // Has to be set before the first call, since the methods forward through it without a null
    // check.
    IAnalyticsReports* inner = nullptr;
    std::vector<bool> changes;
    void OnInternetConnectChanged(bool isConnect) override {
        changes.push_back(isConnect);
        inner->OnInternetConnectChanged(isConnect);
    }
    void OnPlayerAction() override { inner->OnPlayerAction(); }
    void UpdateUserProperties(const std::string& userID) override {
        inner->UpdateUserProperties(userID);
    }
};

class NetworkManagerTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        analytics = engine::GameObject::Create("Analytics")->AddComponent<AnalyticsManager>();
        reports.inner = analytics;
        // Comes after inner is set, because a report may arrive as soon as the recorder is
        // installed.
        Installed<IAnalyticsReports>::Set(&reports, analytics);
    }
    void TearDown() override {
        // The installed pointer refers to a member of this fixture, so it is withdrawn while that
        // member still exists.
        Installed<IAnalyticsReports>::Clear(&reports);
        WorldTest::TearDown();
    }
    void StartMonitor() {
        network = engine::GameObject::Create("Network")->AddComponent<NetworkManager>();
        Step();  // Start runs, and with it the first poll
    }
    static void SetOnline(bool online) {
        engine::Application::SetInternetReachability(
            online ? NetworkReachability::ReachableViaLocalAreaNetwork
                   : NetworkReachability::NotReachable);
    }
    // Frames until the number of reports changes, at most `seconds`; the time it took.
    std::optional<double> SecondsUntilReport(double seconds) {
        const size_t before = reports.changes.size();
        // Real time rather than game time: under a time scale of 0 game time stands still, and
        // without a report the loop would never reach its limit.
        const double start = world().realtimeSinceStartup();
        // The limit is tested before the step, so a report in the last step can return a time
        // slightly above `seconds`.
        while (world().realtimeSinceStartup() - start < seconds) {
            Step();
            if (reports.changes.size() != before) return world().realtimeSinceStartup() - start;
        }
        return std::nullopt;
    }

    AnalyticsManager* analytics = nullptr;
    RecordingReports reports;
    NetworkManager* network = nullptr;
};

TEST_F(NetworkManagerTest, IsConnectFollowsThePlatformAndSendsNothing) {
    for (auto r : {NetworkReachability::ReachableViaCarrierDataNetwork,
                   NetworkReachability::ReachableViaLocalAreaNetwork}) {
        engine::Application::SetInternetReachability(r);
        EXPECT_TRUE(NetworkManager::IsConnect());
    }
    SetOnline(false);
    EXPECT_FALSE(NetworkManager::IsConnect());
    EXPECT_TRUE(engine::Network::pingedAddresses().empty());
}

TEST_F(NetworkManagerTest, OnlineAtStartReportsOnceThenEachChangeWithinASecond) {
    // No SetOnline before this: the test relies on a fresh world being reachable.
    StartMonitor();
    EXPECT_EQ(reports.changes, std::vector<bool>{true});
    EXPECT_FALSE(SecondsUntilReport(3.0));  // no repeats while nothing changes

    SetOnline(false);
    // The 1.1 s wait leaves slack for the search, while the check below holds the result to one
    // second plus rounding.
    auto lost = SecondsUntilReport(1.1);
    ASSERT_TRUE(lost);
    EXPECT_LE(*lost, 1.0 + 1e-6);
    EXPECT_EQ(reports.changes.back(), false);
    EXPECT_FALSE(SecondsUntilReport(2.5));

    SetOnline(true);
    ASSERT_TRUE(SecondsUntilReport(1.1));
    EXPECT_EQ(reports.changes, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(engine::Network::pingedAddresses().empty());

    // The report reaches the attribution pipeline (held until the service starts): the loss,
    // then the return.
    std::vector<std::string> names;
    // The pending list keeps the order of the reports, so true, false, true must read as with,
    // without, with.
    for (const auto& [name, params] : analytics->_listPendingEvents) names.push_back(name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"session_with_connectivity", "session_without_connectivity",
                                        "session_with_connectivity"}));
}

TEST_F(NetworkManagerTest, OfflineAtStartReportsNothingUntilOnline) {
    SetOnline(false);
    StartMonitor();
    // Several poll periods pass here. Being offline from the start is not a change, so it must not
    // be reported as a loss.
    EXPECT_FALSE(SecondsUntilReport(2.5));
    EXPECT_TRUE(reports.changes.empty());
    SetOnline(true);
    ASSERT_TRUE(SecondsUntilReport(1.1));
    EXPECT_EQ(reports.changes, std::vector<bool>{true});
}

TEST_F(NetworkManagerTest, PollRunsOnRealTimeWhileTheGameIsFrozen) {
    StartMonitor();
    // Game time stops while realtimeSinceStartup runs on. A poll that waited in game time would
    // never notice the loss.
    world().SetTimeScale(0);
    SetOnline(false);
    ASSERT_TRUE(SecondsUntilReport(1.1));
    EXPECT_EQ(reports.changes.back(), false);
}

TEST_F(NetworkManagerTest, ThePollNeedsNoAnalyticsManager) {
    engine::Destroy(analytics->gameObject());
    // A frame passes before the monitor is created, so its first poll already runs with the
    // analytics object destroyed.
    Step();
    StartMonitor();
    SetOnline(false);
    world().Advance(1.5);
    // Read from the manager itself, as no analytics manager is left to show that the change was
    // noticed.
    EXPECT_FALSE(network->mIsConnecting);
}

class PingCheckTest : public NetworkManagerTest {
protected:
    void SetUp() override {
        NetworkManagerTest::SetUp();
        // A reachable platform makes the check answer true without a ping, so the ping cases need
        // to begin offline.
        SetOnline(false);
        StartMonitor();
    }
    void Check(float timeout) {
        network->CheckConnection(
            [this](bool ok) {
                // Stamped with game time, the clock in which the timeout runs.
                answers.push_back({ok, world().time()});
            },
            timeout);
    }
    struct Answer {
        bool ok;
        double at;
    };
    std::vector<Answer> answers;
};

TEST_F(PingCheckTest, AResolverAnsweringInTimeGivesTrueWhenItAnswers) {
    engine::Network::SetPingResponder([](const std::string& ip) -> std::optional<int> {
        if (ip == "8.8.4.4") return 800;
        // No value means that this address never replies, so a single resolver decides the result.
        return std::nullopt;
    });
    const double start = world().time();
    Check(2.5f);
    EXPECT_TRUE(answers.empty());
    world().Advance(3.0);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].ok);
    // 800 ms is 0.8 s of game time. The tolerance allows for the reply being seen only on a frame.
    EXPECT_NEAR(answers[0].at - start, 0.8, 1.0 / 30);
    // Regional resolvers first, then the public ones, all at once.
    std::vector<std::string> expected = network->LOCAL_DNS;
    expected.insert(expected.end(), network->GLOBAL_DNS.begin(), network->GLOBAL_DNS.end());
    EXPECT_EQ(engine::Network::pingedAddresses(), expected);
}

TEST_F(PingCheckTest, NoAnswerGivesFalseAtTheDeadlineOfGameTime) {
    // The replies would come after 3 s, later than the 2.5 s timeout, so none of them counts.
    engine::Network::SetPingResponder(
        [](const std::string&) -> std::optional<int> { return 3000; });
    const double start = world().time();
    Check(2.5f);
    world().Advance(2.4);
    EXPECT_TRUE(answers.empty());
    // Moves from 2.4 s to 3.4 s, past both the deadline and the late replies. The time stamp shows
    // that the answer came at the deadline.
    world().Advance(1.0);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].ok);
    EXPECT_NEAR(answers[0].at - start, 2.5, 1.0 / 30);
    world().Advance(2.0);
    EXPECT_EQ(answers.size(), 1u);  // exactly one answer
}

TEST_F(PingCheckTest, ZeroTimeoutAnswersFalseInTheSameFrameAndReachableTrueWithoutPinging) {
    engine::Network::SetPingResponder([](const std::string&) -> std::optional<int> { return 0; });
    // Even replies that take 0 ms do not help here: with no time allowed the answer is false, and
    // it comes within the call.
    Check(0);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].ok);

    // A reply of 0 ms is seen at the first look, in the frame the pings start.
    Check(1.0f);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[1].ok);

    // With the responder removed, a true answer can come only from the platform's reachability,
    // and the unchanged ping count confirms it.
    engine::Network::SetPingResponder(nullptr);
    SetOnline(true);
    const size_t pinged = engine::Network::pingedAddresses().size();
    Check(2.5f);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_TRUE(answers[2].ok);
    EXPECT_EQ(engine::Network::pingedAddresses().size(), pinged);

    network->CheckConnection(nullptr, 2.5f);  // no action: nothing starts
    EXPECT_EQ(engine::Network::pingedAddresses().size(), pinged);
}

TEST_F(PingCheckTest, RetryOfANoInternetDialogAnswersInTheSameFrame) {
    network->OnConnectionRetry("ignored");  // no retry entry: nothing happens
    EXPECT_TRUE(engine::Network::pingedAddresses().empty());

    int retried = 0;
    // Starts as the opposite of the expected first answer, so the check shows that the callback
    // wrote it.
    bool last = true;
    network->onRetryCallback = [&](bool ok) {
        ++retried;
        last = ok;
    };
    network->OnConnectionRetry("");
    EXPECT_EQ(retried, 1);
    EXPECT_FALSE(last);
    SetOnline(true);
    network->OnConnectionRetry("");
    EXPECT_EQ(retried, 2);
    EXPECT_TRUE(last);
}

TEST_F(PingCheckTest, ACheckEndsWithItsManager) {
    Check(2.5f);
    engine::Destroy(network->gameObject());
    // Runs past the 2.5 s deadline, by which a surviving check would have answered false.
    world().Advance(3.0);
    EXPECT_TRUE(answers.empty());
}

}  // namespace
