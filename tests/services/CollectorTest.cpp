// The local collector: JSON-lines files by default, posts to a collector on loopback, and a
// bounded queue that waits out a collector that is down, failing or too slow.
#include <thread>

#include "engine/io/Files.h"
#include "platform/sdk/Collector.h"
#include "servers/collector/CollectorServer.h"
#include "tests/support/WorldFixture.h"

namespace {

namespace sdk = platform::sdk;
using sdk::Collector;
using sdk::CollectorRecord;

// Gives the records one fixed parameter and no advertising id; tests that need order or time vary
// the name and `time`.
CollectorRecord Make(std::string service, std::string name, int64_t time = 1) {
    return {std::move(service), std::move(name), {{"k", "v"}}, time, std::nullopt};
}

// The collector is static state shared by the whole process, so it is reset on both sides of a
// test. Otherwise options, counters or queued records of one test would reach the next.
class CollectorTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Collector::Reset();
    }
    void TearDown() override {
        // Reset before the base class takes down the world, in the reverse order of SetUp.
        Collector::Reset();
        WorldTest::TearDown();
    }
    Collector::Options To(const std::string& address, double timeout = 1, size_t capacity = 2000) {
        Collector::Options o;
        o.address = address;
        o.folder = engine::Files::Data(Collector::kFolder);
        o.timeoutSeconds = timeout;
        // A retry after 50 ms lets the 0.3 s waits below cover several attempts, and a recovered
        // collector is found quickly.
        o.retrySeconds = 0.05;
        o.capacity = capacity;
        return o;
    }
    static std::vector<std::string> Names(const collector::CollectorServer& s) {
        std::vector<std::string> out;
        for (const auto& r : s.records()) out.push_back(r.name);
        return out;
    }
};

TEST_F(CollectorTest, RecordsGoToOneJsonLinesFilePerServiceByDefault) {
    // The parameters hold what could break a one-line format: nested JSON, a non-ASCII key, quotes
    // and a newline.
    CollectorRecord full{"analytics",
                         "firebase-Dravik Collection",
                         {{"pause_start", R"({"ses_id":"s"})"}, {"é", "\"quoted\"\n"}},
                         1767225600123,
                         "0a1b2c3d-0000-4000-8000-000000000000"};
    Collector::Submit(full);
    Collector::Submit(Make("push", "subscribe"));
    Collector::Submit(Make("analytics", "user_property"));
    // Delivery goes on apart from the submits, so the files are read only once the queue has been
    // worked off.
    ASSERT_TRUE(Collector::WaitIdle());
    const auto folder = engine::Files::Data("Collector");
    auto analytics = engine::Files::ReadText(folder / "analytics.jsonl");
    auto push = engine::Files::ReadText(folder / "push.jsonl");
    ASSERT_TRUE(analytics && push);
    // Two records, two newlines. The newline inside the first record's value must be escaped, or
    // there would be three.
    EXPECT_EQ(std::count(analytics->begin(), analytics->end(), '\n'), 2);
    EXPECT_EQ(std::count(push->begin(), push->end(), '\n'), 1);
    // The text up to the first newline must be a complete record by itself, and reading it back
    // must return each field unchanged.
    auto first = CollectorRecord::FromJson(analytics->substr(0, analytics->find('\n')));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->service, full.service);
    EXPECT_EQ(first->name, full.name);
    EXPECT_EQ(first->params, full.params);
    EXPECT_EQ(first->timeMs, full.timeMs);
    EXPECT_EQ(first->advertisingId, full.advertisingId);
    EXPECT_EQ(Collector::delivered(), 3u);
}

TEST_F(CollectorTest, RecordsArePostedToTheCollectorOnLoopbackInOrder) {
    collector::CollectorServer server;
    ASSERT_TRUE(server.ok());
    Collector::Configure(To(server.address()));
    for (int i = 0; i < 120; ++i)
        Collector::Submit(Make("attribution", "e" + std::to_string(i), i));
    ASSERT_TRUE(server.WaitForRecords(120));
    const auto records = server.records();
    for (int i = 0; i < 120; ++i) {
        EXPECT_EQ(records[i].name, "e" + std::to_string(i));
        EXPECT_EQ(records[i].time, i);
        EXPECT_EQ(records[i].param("k"), "v");
        EXPECT_FALSE(records[i].advertisingId);
    }
    // Between one post for everything and one per record, only the lower bound is fixed: 120
    // records must take at least 3 posts. The exact number depends on how the submits and the
    // sender interleave.
    EXPECT_GE(server.posts(), 3u) << "in batches";
    // With an address configured the records are posted instead of being written, so the default
    // folder must not appear.
    EXPECT_FALSE(engine::Files::Exists(engine::Files::Data("Collector")));
}

TEST_F(CollectorTest, ACollectorThatIsDownFailingOrTooSlowGetsTheRecordsLater) {
    // Down: nothing listens at the address until a collector starts there.
    {
        // The probe learns a free port and gives it up at the end of its scope. Nothing listens
        // there until the server further down takes the same port.
        uint16_t port = 0;
        {
            collector::CollectorServer probe;
            port = probe.port();
        }
        Collector::Configure(To("http://127.0.0.1:" + std::to_string(port)));
        Collector::Submit(Make("analytics", "a"));
        Collector::Submit(Make("analytics", "b"));
        EXPECT_FALSE(Collector::WaitIdle(0.3));
        // Failed attempts must leave both records in the queue.
        EXPECT_EQ(Collector::queued(), 2u);
        collector::CollectorServer server(collector::CollectorServer::Options{port});
        ASSERT_TRUE(server.ok());
        ASSERT_TRUE(server.WaitForRecords(2));
        EXPECT_EQ(Names(server), (std::vector<std::string>{"a", "b"}));
        EXPECT_TRUE(Collector::WaitIdle());
    }
    // Failing: answers 500 until it recovers.
    {
        collector::CollectorServer server;
        server.SetFailing(500);
        Collector::Configure(To(server.address()));
        Collector::Submit(Make("push", "c"));
        EXPECT_FALSE(Collector::WaitIdle(0.3));
        // At least one post did arrive and was answered with 500, so the records are missing
        // because of the answer and not because nothing was sent.
        EXPECT_GE(server.posts(), 1u);
        EXPECT_TRUE(server.records().empty());
        server.SetFailing(0);
        ASSERT_TRUE(server.WaitForRecords(1));
        EXPECT_EQ(Names(server), std::vector<std::string>{"c"});
    }
    // Past its time-out: the sender gives up, keeps the records and goes on taking new ones.
    {
        collector::CollectorServer server;
        // The answer takes 0.7 s and the sender waits 0.2 s, so each attempt runs into the
        // time-out while the delay lasts.
        server.SetDelay(std::chrono::milliseconds(700));
        Collector::Configure(To(server.address(), 0.2));
        Collector::Submit(Make("attribution", "d"));
        // Gives the sender time to take "d" up, so that the next ten are submitted while a post is
        // under way.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (int i = 0; i < 10; ++i) Collector::Submit(Make("attribution", "more"));
        // One record in the post and ten behind it make 11: a record leaves the count only when it
        // has been delivered.
        EXPECT_EQ(Collector::queued(), 11u) << "submits never wait for the collector";
        EXPECT_FALSE(Collector::WaitIdle(0.5));
        server.SetDelay(std::chrono::milliseconds(0));
        ASSERT_TRUE(server.WaitForRecords(11, std::chrono::seconds(8)));
        EXPECT_EQ(Names(server).front(), "d");
    }
}

TEST_F(CollectorTest, TheQueueIsBoundedAndDropsTheOldest) {
    uint16_t port = 0;
    {
        collector::CollectorServer probe;
        port = probe.port();
    }
    Collector::Configure(To("http://127.0.0.1:" + std::to_string(port), 1, 3));
    // With a capacity of 3, "4" pushes out "1" and "5" pushes out "2". Three stay queued, two
    // count as dropped, and the order of the rest is kept.
    for (const char* n : {"1", "2", "3", "4", "5"}) Collector::Submit(Make("analytics", n));
    EXPECT_EQ(Collector::queued(), 3u);
    EXPECT_EQ(Collector::dropped(), 2u);
    // A post under way when the oldest were dropped still carries them: let it fail first.
    EXPECT_FALSE(Collector::WaitIdle(0.3));
    collector::CollectorServer server(collector::CollectorServer::Options{port});
    ASSERT_TRUE(server.WaitForRecords(3));
    EXPECT_EQ(Names(server), (std::vector<std::string>{"3", "4", "5"}));
}

TEST_F(CollectorTest, AnAddressOtherThanHttpsOrLoopbackIsRefused) {
    vh::test::LogCapture log;
    Collector::Configure(To("http://192.0.2.7:8080"));
    EXPECT_TRUE(log.Contains("neither https nor http to 127.0.0.1"));
    EXPECT_EQ(log.lines().back().find("192.0.2.7"), std::string::npos)
        << "the address is not logged";
    // After the refusal the collector falls back to the files, so the record is still delivered,
    // into push.jsonl.
    Collector::Submit(Make("push", "subscribe"));
    ASSERT_TRUE(Collector::WaitIdle());
    EXPECT_TRUE(engine::Files::Exists(engine::Files::Data("Collector/push.jsonl")));
}

TEST_F(CollectorTest, TheServerKeepsGoodLinesAndRefusesBadOnes) {
    EXPECT_FALSE(collector::CollectorServer::Parse("not json"));
    // A parameter has to be a pair; one with a key alone makes the whole line invalid.
    EXPECT_FALSE(collector::CollectorServer::Parse(
        R"({"service":"a","name":"b","params":[["k"]],"time":1})"));
    // The time has to be a JSON number; the same digits as a string are refused.
    EXPECT_FALSE(
        collector::CollectorServer::Parse(R"({"service":"a","name":"b","params":[],"time":"1"})"));
    auto r = collector::CollectorServer::Parse(
        R"({"service":"a","name":"b","params":[["k","v"],["k2","v2"]],"time":5,"advertisingId":"x"})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->params.size(), 2u);
    EXPECT_EQ(r->param("k2"), "v2");
    EXPECT_EQ(r->advertisingId, "x");
}

}  // namespace
