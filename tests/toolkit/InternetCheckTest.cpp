/*
 * Checks the connection monitor against a scripted ping responder and a test clock. Answer
 * installs the responder, which notes the address and time of a ping before giving the scripted
 * reply, while Record supplies a callback that notes the outcome. A test usually scripts the
 * replies, obtains the monitor through Monitor, starts its repeating loop with SetFrequency or a
 * single check with CheckConnection, advances time, and then compares the two logs. The lists of
 * resolvers come from AppSettings, so a settings file has to be in place before the monitor is
 * created.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "framework/AppSettings.h"
#include "tests/support/WorldFixture.h"
#include "toolkit/MyInternetChecking.h"

namespace {

using EFrequency = MyInternetChecking::EFrequency;
// Timing tolerances are multiples of this, because a wait or deadline is noticed only when a frame
// runs: 1.5 frames is 0.025 s.
constexpr double kFrame = 1.0 / 60.0;

// Pings are answered only by the scripted responder: nothing leaves the machine.
class InternetCheckTest : public vh::test::WorldTest {
protected:
    // Stamped with real time while Result uses game time. TheLoopWaitsOneSecondForAReply subtracts
    // one from the other, which works only while both clocks advance together.
    struct Sent {
        std::string address;
        double at;  // real time
    };
    struct Result {
        bool ok;
        double at;  // game time
    };

    // The variable is cleared before the reload, so a test begins with the packaged settings. The
    // silent responder is a default that tests replace through Answer.
    void SetUp() override {
        WorldTest::SetUp();
        ::unsetenv(AppSettings::kEnvVar);
        AppSettings::Reload();
        Answer([](const std::string&) { return std::nullopt; });
    }
    // Unset first, then reload, or settings from UseSettings would stay loaded for the next test.
    void TearDown() override {
        ::unsetenv(AppSettings::kEnvVar);
        AppSettings::Reload();
        WorldTest::TearDown();
    }

    // Every ping gets `reply` (ms, negative for an error reply, none for silence).
    void Answer(std::function<std::optional<int>(const std::string&)> reply) {
        // The ping is logged before the reply is computed, so silent and failed pings count too.
        // The lambda holds this fixture and its own copy of reply.
        engine::Network::SetPingResponder([this, reply](const std::string& address) {
            sent.push_back({address, world().realtimeSinceStartup()});
            return reply(address);
        });
    }
    MyInternetChecking* Monitor() {
        auto* monitor = MyInternetChecking::Instance();
        Step();  // its first frame starts the loop
        return monitor;
    }
    static void SetOnline(bool online) {
        engine::Application::SetInternetReachability(
            online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                   : engine::NetworkReachability::NotReachable);
    }
    MyInternetChecking::Callback Record() {
        return [this](bool ok) { results.push_back({ok, world().time()}); };
    }
    std::vector<std::string> Addresses() const {
        std::vector<std::string> out;
        for (const auto& s : sent) out.push_back(s.address);
        return out;
    }
    // Call it before Monitor, with RestartWorld first if a monitor already exists. A failed ASSERT
    // here leaves only this helper, not the calling test.
    void UseSettings(const std::string& text) {
        const auto path = data_->path() / "deploy-settings.json";
        ASSERT_TRUE(engine::Files::WriteAtomic(path, text));
        ::setenv(AppSettings::kEnvVar, path.c_str(), 1);
        AppSettings::Reload();
    }

    std::vector<Sent> sent;
    std::vector<Result> results;
};

TEST_F(InternetCheckTest, OneMonitorThatNeverPingsWithoutAFrequency) {
    auto* monitor = Monitor();
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(MyInternetChecking::Instance(), monitor);
    EXPECT_EQ(monitor->gameObject()->name(), "MyInternetChecking");
    EXPECT_EQ(monitor->Frequency(), EFrequency::Never);
    Answer([](const std::string&) { return 0; });
    Advance(30);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(monitor->IsConnecting());
}

TEST_F(InternetCheckTest, FailuresAlternateTheListsAndAdvanceTheListJustUsed) {
    auto* monitor = Monitor();
    const auto& g = monitor->GLOBAL_DNS;
    const auto& l = monitor->LOCAL_DNS;
    monitor->SetFrequency(EFrequency::Always);  // silence: each ping fails at its 1 s deadline
    // 12.47 s in all. The ninth ping goes out near 8 * 1.33 = 10.64 s and a tenth may follow near
    // 11.97 s, which the resize below drops.
    Advance(9 * 1.33 + 0.5);
    ASSERT_GE(sent.size(), 9u);
    sent.resize(9);
    // Nine pings are the fewest that show both lists wrapping: the local list of 3 returns to l[0]
    // on the eighth, the global list of 4 to g[0] on the ninth.
    EXPECT_EQ(Addresses(),
              (std::vector<std::string>{g[0], l[0], g[1], l[1], g[2], l[2], g[3], l[0], g[0]}));
    for (size_t i = 1; i < sent.size(); ++i)  // 1 s deadline, then 0.33 s
        EXPECT_NEAR(sent[i].at - sent[i - 1].at, 1.33, 2.5 * kFrame) << i;
    EXPECT_FALSE(monitor->IsConnecting());
}

TEST_F(InternetCheckTest, WaitsFollowTheFrequencyAndASuccessKeepsTheAddress) {
    struct Case {
        EFrequency frequency;
        std::optional<int> reply;
        double wait;
    };
    // Regularly and Occasionally stretch the Always wait by 3 and 9, after a success (1, 3, 9 s)
    // as well as after a failure (0.33, 0.99, 2.97 s).
    const std::vector<Case> cases{
        {EFrequency::Always, 0, 1.0},       {EFrequency::Regularly, 0, 3.0},
        {EFrequency::Occasionally, 0, 9.0}, {EFrequency::Always, -1, 0.33},
        {EFrequency::Regularly, -1, 0.99},  {EFrequency::Occasionally, -1, 2.97},
    };
    for (const auto& c : cases) {
        // A new monitor per case puts the first ping back on the first global address, which the
        // address check below relies on.
        RestartWorld();
        sent.clear();
        const auto reply = c.reply;
        Answer([reply](const std::string&) { return reply; });
        auto* monitor = Monitor();
        monitor->SetFrequency(c.frequency);
        Advance(3 * c.wait + 0.5);
        ASSERT_GE(sent.size(), 3u) << c.wait;
        for (size_t i = 1; i < 3; ++i)
            EXPECT_NEAR(sent[i].at - sent[i - 1].at, c.wait, 1.5 * kFrame) << c.wait;
        // Every case holds a reply, so the dereference is valid; a silent case (nullopt) could not
        // be added to this table.
        const bool answered = *c.reply >= 0;
        EXPECT_EQ(sent[1].address, answered ? sent[0].address : monitor->LOCAL_DNS[0]) << c.wait;
        EXPECT_EQ(monitor->IsConnecting(), answered);
    }
}

TEST_F(InternetCheckTest, TheLoopWaitsOneSecondForAReply) {
    auto* monitor = Monitor();
    Answer([](const std::string&) { return 900; });
    monitor->SetFrequency(EFrequency::Always, Record());
    Advance(1.0);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].ok);
    EXPECT_NEAR(results[0].at - sent[0].at, 0.9, 1.5 * kFrame);
    EXPECT_TRUE(monitor->IsConnecting());

    // During the 1 s wait: the next reply comes too late, and a new callback waits for it.
    Answer([](const std::string&) { return 1500; });
    monitor->SetFrequency(EFrequency::Always, Record());
    monitor->SetFrequency(EFrequency::Always);  // without a callback the stored one stays
    // Counted from the first ping: reply at 0.9 s, second ping at 1.9 s, its deadline at 2.9 s.
    // The clock stops near 4 s, so the second result is in.
    Advance(3);
    ASSERT_EQ(results.size(), 2u);  // the callback runs once
    ASSERT_GE(sent.size(), 2u);
    EXPECT_FALSE(results[1].ok);
    EXPECT_NEAR(results[1].at - sent[1].at, 1.0, 1.5 * kFrame);
    EXPECT_EQ(sent[1].address, sent[0].address);  // the success kept the address
    EXPECT_FALSE(monitor->IsConnecting());
}

TEST_F(InternetCheckTest, WithoutANetworkTheCallbackGetsFalseAndNothingIsPinged) {
    auto* monitor = Monitor();
    Answer([](const std::string&) { return 0; });
    monitor->SetFrequency(EFrequency::Always);
    Advance(0.1);
    EXPECT_TRUE(monitor->IsConnecting());

    SetOnline(false);
    EXPECT_FALSE(monitor->IsConnecting());  // the platform's flag counts at once
    sent.clear();
    monitor->SetFrequency(EFrequency::Always, Record());
    Advance(1.1);  // the pass after the current 1 s wait
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].ok);
    // About fifteen offline passes of 0.33 s go by; the count of one below shows the callback was
    // dropped after its first use.
    Advance(5);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(results.size(), 1u);

    SetOnline(true);
    Advance(0.5);  // 0.33 s waits while offline
    EXPECT_FALSE(sent.empty());
    EXPECT_TRUE(monitor->IsConnecting());
    monitor->SetFrequency(EFrequency::Never);
    EXPECT_FALSE(monitor->IsConnecting());
}

TEST_F(InternetCheckTest, AnImmediateCheckPingsEveryResolverAndAnswersAtTheFirstReply) {
    auto* monitor = Monitor();
    // The last address in sending order answers first, so the result must come from the earliest
    // reply and not from the first ping sent.
    const std::string late = monitor->GLOBAL_DNS[3];
    Answer([late](const std::string& address) -> std::optional<int> {
        if (address == late) return 50;
        return 400;
    });
    const double start = world().time();
    monitor->CheckConnection(Record());
    std::vector<std::string> expected(monitor->LOCAL_DNS);
    expected.insert(expected.end(), monitor->GLOBAL_DNS.begin(), monitor->GLOBAL_DNS.end());
    // No frame has run since the call, so the pings are sent inside CheckConnection itself.
    EXPECT_EQ(Addresses(), expected);  // all at once, the local list first
    EXPECT_TRUE(results.empty());
    // Runs past the other replies at 0.4 s and the 5 s deadline, so a second callback from either
    // would show up.
    Advance(6);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].ok);
    EXPECT_NEAR(results[0].at - start, 0.05, 1.5 * kFrame);
    // The loop was not touched.
    EXPECT_EQ(sent.size(), expected.size());
    // The successful reply went only to the callback; the loop's own state, still at Never, stays
    // false.
    EXPECT_FALSE(monitor->IsConnecting());
}

TEST_F(InternetCheckTest, AnImmediateCheckAnswersOnceInEveryCase) {
    struct Case {
        const char* what;
        bool online;
        std::optional<int> reply;
        bool ok;
        double after;
    };
    // Error replies do not end a check early: like silence, they give false only at 5 s. The 5200
    // ms reply lands just after that.
    const std::vector<Case> cases{
        {"reply at once", true, 0, true, 0},   {"silence", true, std::nullopt, false, 5},
        {"error replies", true, -1, false, 5}, {"reply after the deadline", true, 5200, false, 5},
        {"no network", false, 0, false, 0},
    };
    for (const auto& c : cases) {
        RestartWorld();
        sent.clear();
        results.clear();
        SetOnline(c.online);
        const auto reply = c.reply;
        Answer([reply](const std::string&) { return reply; });
        auto* monitor = Monitor();
        const double start = world().time();
        monitor->CheckConnection(Record());
        monitor->CheckConnection(Record());  // a second check runs on its own
        monitor->CheckConnection(nullptr);   // nothing without a callback
        Advance(8);
        ASSERT_EQ(results.size(), 2u) << c.what;
        for (const auto& r : results) {
            EXPECT_EQ(r.ok, c.ok) << c.what;
            EXPECT_NEAR(r.at - start, c.after, 1.5 * kFrame) << c.what;
        }
        // Two checks of 3 + 4 resolvers make 14 pings; the call with a null callback would have
        // made it 21.
        EXPECT_EQ(sent.size(), c.online ? 14u : 0u) << c.what;
    }
}

TEST_F(InternetCheckTest, TheResolverListsComeFromTheSettingsFile) {
    EXPECT_EQ(Monitor()->GLOBAL_DNS, MyInternetChecking::DefaultGlobalDns());  // the packaged file
    EXPECT_EQ(MyInternetChecking::Instance()->LOCAL_DNS, MyInternetChecking::DefaultLocalDns());

    RestartWorld();
    // The space after the first comma is deliberate: the expected addresses have it trimmed.
    UseSettings(R"({"internetCheckGlobalDns": "10.0.0.1, 10.0.0.2,10.0.0.3,10.0.0.4",
                    "internetCheckLocalDns": "10.1.0.1,10.1.0.2,10.1.0.3"})");
    auto* monitor = Monitor();
    EXPECT_EQ(monitor->GLOBAL_DNS,
              (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}));
    EXPECT_EQ(monitor->LOCAL_DNS, (std::vector<std::string>{"10.1.0.1", "10.1.0.2", "10.1.0.3"}));
    monitor->SetFrequency(EFrequency::Always);
    Step();
    // The monitor made earlier in this test kept the frequency Never, so the log holds just this
    // one ping.
    EXPECT_EQ(Addresses(), std::vector<std::string>{"10.0.0.1"});

    // Too few entries, an entry that is a host name, and an array in place of a string. One bad
    // entry rejects the whole list, and the defaults replace it.
    for (const char* bad :
         {R"({"internetCheckGlobalDns": "10.0.0.1,10.0.0.2,10.0.0.3"})",
          R"({"internetCheckGlobalDns": "10.0.0.1,10.0.0.2,10.0.0.3,resolver.example"})",
          R"({"internetCheckGlobalDns": ["10.0.0.1"]})"}) {
        RestartWorld();
        UseSettings(bad);
        // Starts after the settings reload, so the message it catches is the one written when
        // Monitor creates the object.
        vh::test::LogCapture log;
        EXPECT_EQ(Monitor()->GLOBAL_DNS, MyInternetChecking::DefaultGlobalDns()) << bad;
        EXPECT_TRUE(log.Contains("internetCheckGlobalDns is not a list of 4 IPv4 addresses"))
            << bad;
    }
}

}  // namespace
