/*
 * Builds, drives and tears down the small app that the service tests run in: a world on a manual
 * clock, reset SDK state, a settings file and the managers under test. Work passes between the SDK
 * thread and the world's frames, so Frame and Run let that thread fall idle before each step.
 * MakeManagers has to come before StartServices, which works through the manager pointers it
 * stores. Collected reads records back from the collector server when a test has started one,
 * otherwise from the collector's folder.
 */
#include "tests/services/ServicesFixture.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainThread.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/AppSettings.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/MyTime.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/AttributionSdk.h"
#include "platform/sdk/LocalNotifications.h"
#include "platform/sdk/NotifyPermissionPlugin.h"
#include "platform/sdk/PushSdk.h"
#include "platform/sdk/SdkThread.h"
#include "services/AnalyticsManager.h"
#include "services/FirebaseManager.h"
#include "services/NotificationManager.h"

namespace svc {

namespace sdk = platform::sdk;

int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
    return DateTime::FromParts(year, month, day, hour, minute, second, 0, DateTimeKind::Utc)
        .readingMs;
}

// The result is in seconds. The year is read in UTC, which is enough because both changes lie far
// from the turn of the year.
int CentralEuropeanOffset(int64_t unixMs) {
    const int year = DateTime::UtcFromUnixMs(unixMs).year();
    auto lastSunday = [year](int month) {
        const int lastDay = month == 3 ? 31 : 31;
        DateTime d = DateTime::FromParts(year, month, lastDay, 1, 0, 0, 0, DateTimeKind::Utc);
        // Stepping back from the 31st by its weekday number, Sunday being 0, lands on the last
        // Sunday. 31 March 2026 is a Tuesday, so 2 days come off and give the 29th; 31 October
        // 2026 is a Saturday, so 6 come off and give the 25th.
        return d.readingMs - d.dayOfWeek() * 86400000LL;
    };
    // The range is half open: the instant of the March change already has 7200, the instant of the
    // October change already has 3600.
    return unixMs >= lastSunday(3) && unixMs < lastSunday(10) ? 7200 : 3600;
}

void ServicesTest::SetUp() {
    WorldTest::SetUp();
    // Work left on the SDK thread has to finish before the resets, or it could write into state
    // that was just cleared.
    sdk::SdkThread::WaitIdle();
    sdk::Collector::Reset();
    sdk::AnalyticsSdk::ResetForTesting();
    sdk::AttributionSdk::ResetForTesting();
    sdk::PushSdk::ResetForTesting();
    sdk::LocalNotifications::ResetForTesting();
    sdk::NotifyPermissionPlugin::ResetForTesting();
    NotificationDispatcher::testMode = NotificationMode::RELEASE;
    engine::MainThread::Clear();
    // The defaults must be in place before WriteSettings, which merges into settings_; the empty
    // call then writes just these two.
    settings_ = {{"attributionDevKey", kKey},
                 {"notificationPluginClass", sdk::NotifyPermissionPlugin::kClassName}};
    WriteSettings({});
    GameConfigs::ResetForTesting();
    GameConfigs::LoadConfig();
    engine::Application::SetVersion("1.2.10");
    SetNow(Utc(2026, 1, 1));
}

void ServicesTest::TearDown() {
    sdk::SdkThread::WaitIdle();
    sdk::Collector::WaitIdle(2);
    sdk::Collector::Reset();
    world_.reset();
    // Destroying the world can hand the SDK thread more work, so it is drained again before the
    // main-thread queue is cleared.
    sdk::SdkThread::WaitIdle();
    engine::MainThread::Clear();
    server.reset();
    engine::ClearLocalUtcOffsetOverride();
    WorldTest::TearDown();
    AppSettings::Reload();
}

// Changes add up over a test, because settings_ keeps what earlier calls set. UseCollectorServer,
// for example, adds the collector's address and leaves the attribution key in the file.
void ServicesTest::WriteSettings(const std::map<std::string, std::string>& members) {
    for (const auto& [k, v] : members) {
        if (v.empty())
            settings_.erase(k);
        else
            settings_[k] = v;
    }
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : settings_) j[k] = v;
    ASSERT_TRUE(engine::Files::WriteAtomic(engine::Files::Data("settings.json"), j.dump()));
    AppSettings::Reload();
}

void ServicesTest::UseCollectorServer() {
    server = std::make_unique<collector::CollectorServer>();
    ASSERT_TRUE(server->ok());
    WriteSettings({{"collectorAddress", server->address()}});
    sdk::Collector::Options options;
    options.address = server->address();
    options.folder = engine::Files::Data(sdk::Collector::kFolder);
    // An attempt that times out after 2 s is followed by another 0.05 s later, so a second one
    // still fits into the 5 s that Collected waits.
    options.timeoutSeconds = 2;
    options.retrySeconds = 0.05;
    sdk::Collector::Configure(options);
}

// What the last step asks of the SDK thread is not waited for here; its answer reaches the world
// in a later frame.
void ServicesTest::Frame(int frames) {
    for (int i = 0; i < frames; ++i) {
        sdk::SdkThread::WaitIdle();
        Step();
    }
}

void ServicesTest::Run(double seconds, double dt) {
    double left = seconds;
    // Repeated subtraction leaves a rounding remainder, and the tolerance keeps that from becoming
    // one more, almost empty step.
    while (left > 1e-9) {
        // The last step is cut to fit: Run(0.05, 0.02) steps 0.02, 0.02 and 0.01.
        const double step = std::min(dt, left);
        sdk::SdkThread::WaitIdle();
        world().Step(1, step);
        left -= step;
    }
}

void ServicesTest::SetNow(int64_t unixMs) {
    world().manualClock()->SetUnixBaseMs(unixMs);
}

int64_t ServicesTest::Now() const {
    return world_->manualClock()->UnixMs();
}

void ServicesTest::MakeManagers(int ageType) {
    auto* root = engine::GameObject::Create("Managers");
    root->AddComponent<GameManager>();
    account = root->AddComponent<FakeAccount>();
    // Setting the age after Awake is early enough, since AgeType() reads the field at each call.
    account->ageType = ageType;
    analytics = root->AddComponent<AnalyticsManager>();
    firebase = root->AddComponent<FirebaseManager>();

    auto* notes = engine::GameObject::Create("Notifications");
    notes->AddComponent<engine::Canvas>();
    auto* toast = engine::GameObject::Create("Toast", notes);
    toast->AddComponent<engine::Image>();
    auto* text = engine::GameObject::Create("Text", toast);
    text->AddComponent<engine::Text>();
    toast->SetActive(false);
    notifications = notes->AddComponent<NotificationManager>();
    notifications->_toastUI = toast;
    Step();
}

void ServicesTest::StartServices() {
    firebase->CheckDepencies();
    analytics->Init();
    notifications->Init(true);
}

void ServicesTest::StartWithConsent(bool anonymousTracking, int ageType) {
    MakeManagers(ageType);
    GiveConsent(anonymousTracking);
    StartServices();
    // The dependency check is answered through the SDK thread, so isFBinit changes only after some
    // frames.
    ASSERT_TRUE(FrameUntil([&] { return firebase->isFBinit != 0; }));
}

// The condition is tested before each frame and once after the last, so no frame runs when it
// already holds.
bool ServicesTest::FrameUntil(const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        Frame();
    }
    return done();
}

void ServicesTest::RestartApp(int64_t gapMs) {
    // The time is read first because the clock goes away with the old world.
    const int64_t next = Now() + gapMs;
    sdk::SdkThread::WaitIdle();
    world_.reset();
    sdk::SdkThread::WaitIdle();
    engine::MainThread::Clear();
    sdk::AnalyticsSdk::ResetForTesting();
    sdk::AttributionSdk::ResetForTesting();
    sdk::PushSdk::ResetForTesting();
    RestartWorld();
    SetNow(next);
    // These objects died with the old world; a test that needs managers calls MakeManagers again.
    analytics = nullptr;
    firebase = nullptr;
    notifications = nullptr;
    account = nullptr;
}

void ServicesTest::GiveConsent(bool anonymousTracking) {
    GameConfigs::SetConsentAccepted(true);
    GameConfigs::SetIsAnonymousTracking(anonymousTracking);
}

std::vector<sdk::CollectorRecord> ServicesTest::Collected(const std::string& service) {
    sdk::SdkThread::WaitIdle();
    // EXPECT is used because ASSERT cannot return from a function that has a result.
    EXPECT_TRUE(sdk::Collector::WaitIdle(5)) << "records still waiting";
    std::vector<sdk::CollectorRecord> out;
    if (server) {
        for (const auto& r : server->records())
            if (service.empty() || r.service == service)
                out.push_back({r.service, r.name, r.params, r.time, r.advertisingId});
        return out;
    }
    for (const auto& path : engine::Files::List(engine::Files::Data(sdk::Collector::kFolder))) {
        auto text = engine::Files::ReadText(path);
        if (!text) continue;
        size_t start = 0;
        while (start < text->size()) {
            size_t end = text->find('\n', start);
            // A last line without a line break still counts: it ends at the end of the text.
            if (end == std::string::npos) end = text->size();
            if (auto r = sdk::CollectorRecord::FromJson(text->substr(start, end - start)))
                if (service.empty() || r->service == service) out.push_back(*r);
            start = end + 1;
        }
    }
    // Records come from several files, so they are merged by time; the stable sort keeps the
    // reading order for equal times.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.timeMs < b.timeMs; });
    return out;
}

std::vector<std::string> ServicesTest::CollectedNames(const std::string& service) {
    std::vector<std::string> out;
    for (const auto& r : Collected(service)) out.push_back(r.name);
    return out;
}

}  // namespace svc
