#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/CorvaneSDK.h"
#include "servers/backend/StudioBackend.h"
#include "tests/support/WorldFixture.h"

namespace vh::test {

using namespace vh::servers;

// A failure as a callback saw it.
struct Failed {
    int32_t code = 0;
    std::string message;
};

// Records the answers of one operation: how many, and the last success or failure.
template <class T>
struct Answer {
    int calls = 0;
    std::optional<T> value;
    std::optional<Failed> failure;

    CorvaneSDK::OnSucceed<T> ok() {
        return [this](const T& v) {
            ++calls;
            value = v;
        };
    }
    CorvaneSDK::OnFailed fail() {
        return [this](int32_t code, const std::string& message) {
            ++calls;
            failure = Failed{code, message};
        };
    }
    bool done() const { return calls > 0; }
};

// A world with the local backend on 127.0.0.1, the settings file pointing the client at it,
// and a fresh data directory.
class BackendTest : public WorldTest {
protected:
    // Test values only.
    static constexpr const char* kGameKey = "0f8e2d4c-6b5a-4978-8a1b-2c3d4e5f6a7b";
    static constexpr int64_t kStartMs = 1767225600000LL;  // the manual clock's start
    static constexpr double kTimeout = 2;                 // request time-out in these tests

    void SetUp() override;
    void TearDown() override;

    // Writes the settings file (base settings plus `extra`, which may replace them).
    void WriteSettings(const std::map<std::string, std::string>& extra = {},
                       bool pointAtBackend = true);
    // Creates the client and lets its first server-time request finish; the backend's
    // request record is then cleared.
    CorvaneSDK* StartSdk(bool settle = true);
    // Frames until `done` holds (real time limit).
    bool Wait(const std::function<bool()>& done, double seconds = 5);
    // Frames until the client has no request in flight.
    bool Settle(double seconds = 5);
    // Frames for a while, to show nothing more arrives.
    void Linger(double seconds = 0.3);
    // Signs in through the Android login and waits for the advertising-id report; returns the
    // access token. The request record is cleared afterwards.
    std::string Login(const std::string& authCode = "test-auth-code");
    // A file in the data directory.
    std::string WriteFile(const std::string& name, const std::string& bytes);
    std::string PrefsText() const;

    std::unique_ptr<StudioBackend> backend;
    // Where the settings point the client: the in-process backend's address unless a test
    // sets another (the backend program's) before SetUp.
    std::string backendUrl;
    CorvaneSDK* sdk = nullptr;
};

}  // namespace vh::test
