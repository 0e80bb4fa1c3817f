#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "framework/Installed.h"
#include "platform/sdk/Collector.h"
#include "saves/SaveSeams.h"
#include "servers/collector/CollectorServer.h"
#include "tests/support/WorldFixture.h"

class AnalyticsManager;
class FirebaseManager;
class NotificationManager;

namespace svc {

// The account as the services see it: just its age class.
class FakeAccount : public engine::Component, public ISaveAccount {
public:
    int ageType = 2;
    void Awake() override { Installed<ISaveAccount>::Set(this, this); }
    std::shared_ptr<GameSave> GameSaveManager() override { return nullptr; }
    int AgeType() const override { return ageType; }
};

// Central European time: UTC+1, UTC+2 from the last Sunday of March to the last Sunday of
// October (01:00 UTC both).
int CentralEuropeanOffset(int64_t unixMs);
// Unix ms of a UTC calendar time.
int64_t Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// A fresh data directory with a settings file (the attribution key, the notification plug-in
// and, when given, the collector's address), every outside-service stand-in reset, a world on a
// manual clock at 2026-01-01 00:00 UTC, and the title configuration loaded.
class ServicesTest : public vh::test::WorldTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Rewrites the settings file with these members over the defaults above ("" removes one).
    void WriteSettings(const std::map<std::string, std::string>& members);
    // Records go to a collector server on loopback from now on.
    void UseCollectorServer();

    // Frames, each after the SDK thread has answered what the frames before asked.
    void Frame(int frames = 1);
    // Frames of dt (the clock's time) until `seconds` have passed.
    void Run(double seconds, double dt = 1.0 / 60.0);
    void SetNow(int64_t unixMs);
    int64_t Now() const;

    // The managers the splash finds: the application singleton, analytics, push messaging,
    // reminders (with the toast) and an account of this age class.
    void MakeManagers(int ageType = 2);
    // As the start of the outside services after consent will run it: the dependency check of
    // push messaging, analytics and attribution, then (through the ad stack's set-up) the
    // reminders.
    void StartServices();
    // Consent as the age gate leaves it.
    static void GiveConsent(bool anonymousTracking);
    // Managers, consent and the started services, with push messaging up (isFBinit).
    void StartWithConsent(bool anonymousTracking = true, int ageType = 2);
    // Frames until `done` holds, at most `frames`; whether it held.
    bool FrameUntil(const std::function<bool()>& done, int frames = 60);
    // The app ends and starts again `gapMs` later over the same data directory: a new world,
    // the outside services' client side fresh (what they received stays received).
    void RestartApp(int64_t gapMs);

    // What the collector got: from the server when one runs, else from the files.
    std::vector<platform::sdk::CollectorRecord> Collected(const std::string& service = "");
    std::vector<std::string> CollectedNames(const std::string& service);

    AnalyticsManager* analytics = nullptr;
    FirebaseManager* firebase = nullptr;
    NotificationManager* notifications = nullptr;
    FakeAccount* account = nullptr;
    std::unique_ptr<collector::CollectorServer> server;
    std::map<std::string, std::string> settings_;

    static constexpr const char* kKey = "Ab3dEf5gHi7jKl9mNo1pQr";  // 22 letters and digits
};

}  // namespace svc
