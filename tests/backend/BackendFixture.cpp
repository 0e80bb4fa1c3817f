/*
 * Runs the client against a backend inside the test process, over plain HTTP on the loopback
 * address. SetUp starts the backend and writes the settings file that points to it, so StartSdk
 * has to come afterwards. Replies reach their callbacks while Wait, Settle or Linger step the
 * world's frames. StartSdk and Login end by clearing the backend's request record, so a test sees
 * the requests it caused itself.
 */
#include "tests/backend/BackendFixture.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/net/Http.h"
#include "engine/net/Url.h"
#include "framework/AppSettings.h"
#include "framework/GameConfigs.h"
#include "platform/sdk/HttpsTrustPlugin.h"

namespace vh::test {

void BackendTest::SetUp() {
    WorldTest::SetUp();
    GameConfigs::ResetForTesting();
    engine::net::SetLoopbackHttpAllowed(true);
    backend = std::make_unique<StudioBackend>();
    backend->SetGameKey(kGameKey);
    backend->SetServerTimeMs(kStartMs);
    WriteSettings();
}

void BackendTest::TearDown() {
    // The world owns the component and this is a plain pointer to it, so it is cleared first. The
    // backend goes after the world, so the client never outlives its server.
    sdk = nullptr;
    WorldTest::TearDown();
    backend.reset();
    engine::net::SetLoopbackHttpAllowed(false);
    platform::sdk::HttpsTrustPlugin::ResetForTesting();
    GameConfigs::ResetForTesting();
    engine::Log::SetLevel(engine::Log::Level::Warning);
}

void BackendTest::WriteSettings(const std::map<std::string, std::string>& extra,
                                bool pointAtBackend) {
    nlohmann::ordered_json j;
    j["gameKey"] = kGameKey;
    if (pointAtBackend) {
        const std::string url = backendUrl.empty() ? backend->baseUrl() : backendUrl;
        j["corvaneBackendHost"] = url;
        j["corvaneStorageHost"] = url;
    }
    // The value is written as text. The double 2 becomes "2.000000".
    j["corvaneRequestTimeoutSeconds"] = std::to_string(kTimeout);
    for (auto& [k, v] : extra) j[k] = v;
    auto path = engine::Files::Data(AppSettings::kDataFile);
    ASSERT_TRUE(engine::Files::WriteAtomic(path, j.dump()));
    AppSettings::Reload();
    ASSERT_EQ(AppSettings::SourcePath(), path.string()) << "another settings file is in use";
}

CorvaneSDK* BackendTest::StartSdk(bool settle) {
    auto* go = world().CreateObject("CorvaneSDK");
    sdk = go->AddComponent<CorvaneSDK>();
    if (settle) {
        // One frame lets the client send its first request. Before that, the pending count could
        // be zero and Settle would return too early.
        Step(1);
        EXPECT_TRUE(Settle());
        backend->ClearRequests();
    }
    return sdk;
}

bool BackendTest::Wait(const std::function<bool()>& done, double seconds) {
    return StepUntil(world(), done, seconds);
}

bool BackendTest::Settle(double seconds) {
    return Wait([this] { return sdk->pendingRequestCount() == 0; }, seconds);
}

void BackendTest::Linger(double seconds) {
    StepFor(world(), seconds);
}

std::string BackendTest::Login(const std::string& authCode) {
    Answer<TokenResult> login;
    sdk->AuthenticateGG(authCode, login.ok(), login.fail());
    EXPECT_TRUE(Wait([&] { return login.done(); }));
    EXPECT_TRUE(login.value.has_value()) << (login.failure ? login.failure->message : "");
    // The advertising-id report follows a frame later.
    EXPECT_TRUE(Wait([&] { return !backend->Requests(backend::kAdvertising).empty(); }));
    EXPECT_TRUE(Settle());
    backend->ClearRequests();
    // A failed login marks the test as failed but still returns, with an empty token.
    return login.value ? login.value->accessToken : "";
}

std::string BackendTest::WriteFile(const std::string& name, const std::string& bytes) {
    auto path = engine::Files::Data(name);
    EXPECT_TRUE(engine::Files::WriteAtomic(path, bytes));
    return path.string();
}

std::string BackendTest::PrefsText() const {
    // Values may still be held in memory, so they are saved before the file is read.
    engine::Prefs::Save();
    return engine::Files::ReadText(engine::Prefs::path()).value_or("");
}

}  // namespace vh::test
