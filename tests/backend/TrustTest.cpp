// The development certificate: added to the trusted ones for the backend's hosts only, and
// only when the development setting is on (on Android).
#include <gtest/gtest.h>

#include "backend/CorvaneSDK.h"
#include "engine/io/Device.h"
#include "engine/io/Resources.h"
#include "engine/net/Http.h"
#include "platform/sdk/HttpsTrustPlugin.h"
#include "servers/backend/RecordingServer.h"
#include "servers/backend/TestCertificate.h"
#include "tests/backend/BackendFixture.h"

using namespace vh::test;
using platform::sdk::HttpsTrustPlugin;

namespace {

// Runs the client against a local TLS server whose certificate no system store knows, so a request
// gets through only if the development certificate was added.
class TrustTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        cert = TestCertificate::SelfSigned("127.0.0.1");
        tls = std::make_unique<RecordingServer>(
            [](RecordedRequest&) {
                // 86400000 is one day in milliseconds. Reached looks for this same value, which
                // shows that the reply was read and not just that a request was made.
                return Reply::Json(
                    StudioBackend::EnvelopeText(200, 0, "Success", R"({"time":"86400000"})"));
            },
            cert.certPem, cert.keyPem);
        ASSERT_TRUE(tls->running());
        engine::Resources::Override("cert_development", cert.certPem);
    }
    void TearDown() override {
        // The base goes first, while the TLS server its client may still be talking to is alive.
        BackendTest::TearDown();
        tls.reset();
    }

    // Starts the client against the TLS server and reports whether its first server-time
    // request got through.
    bool Reached(bool developmentTrust, engine::RuntimePlatform platform) {
        // Platform and settings must be in place before StartSdk, since the client picks its
        // address and its certificates from them at start.
        engine::Application::SetPlatform(platform);
        WriteSettings({{"corvaneBackendHost", "127.0.0.1:" + std::to_string(tls->port())},
                       {"corvaneStorageHost", "storage.corvane.example"},
                       {"corvaneDevelopmentTrust", developmentTrust ? "1" : "0"}});
        StartSdk(false);
        EXPECT_EQ(sdk->BASE_CLOUD_URL,
                  "https://127.0.0.1:" + std::to_string(tls->port()) + "/api/");
        Step(1);
        EXPECT_TRUE(Settle());
        // A refused certificate ends the handshake before any HTTP request exists, so the count
        // stays 0.
        return tls->requestCount() > 0 && sdk->curservertime.readingMs == 86400000;
    }

    TestCertificate cert;
    std::unique_ptr<RecordingServer> tls;
};

}  // namespace

TEST_F(TrustTest, TrustedWhenTheDevelopmentSettingIsOnForTheBackendHostsOnly) {
    ASSERT_TRUE(HttpsTrustPlugin::availableInThisBuild());
    EXPECT_TRUE(Reached(true, engine::RuntimePlatform::Android));
    // The host is listed without the port it was configured with, and the storage host is there
    // although nothing contacted it.
    EXPECT_EQ(HttpsTrustPlugin::trustedHosts(),
              (std::vector<std::string>{"127.0.0.1", "storage.corvane.example"}));
}

TEST_F(TrustTest, NotTrustedWithTheSettingOff) {
    EXPECT_FALSE(Reached(false, engine::RuntimePlatform::Android));
    EXPECT_TRUE(HttpsTrustPlugin::trustedHosts().empty());
}

TEST_F(TrustTest, NotTrustedOutsideAndroid) {
    EXPECT_FALSE(Reached(true, engine::RuntimePlatform::LinuxPlayer));
    EXPECT_TRUE(HttpsTrustPlugin::trustedHosts().empty());
}

TEST(PackagedDevelopmentCertificate, IsACertificateWithoutAKey) {
    // The fixture above overrides the same resource name; clearing that makes this test read the
    // packaged file.
    engine::Resources::ClearOverrides();
    auto pem = engine::Resources::LoadText("cert_development");
    ASSERT_TRUE(pem);
    EXPECT_EQ(pem->find("PRIVATE KEY"), std::string::npos);
    EXPECT_TRUE(engine::net::Http::AddTrustedCertificate("dev-backend.corvane.example", *pem));
    // The certificate list is shared by the process, so the entry added here is removed again.
    engine::net::Http::ClearTrustedCertificates();
}
