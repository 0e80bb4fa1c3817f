/*
 * Starts push messaging and analytics in stages and keeps the topic subscriptions in step with the
 * preferences. The dependency check leads to CalledAfterSomeTime, which on success starts a
 * routine that waits for consent before it switches collection on. Tokens and messages arrive
 * through listeners that post to the main thread. Each topic kind has one preference key holding
 * the topic last subscribed to, and both subscribing and leaving work from that record.
 */
#include "services/FirebaseManager.h"

#include "engine/core/MainThread.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "framework/AgeGatePolicy.h"
#include "framework/CorvaneDebug.h"
#include "framework/EnumCollection.h"
#include "framework/GameConfigs.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "services/NotificationManager.h"
#include "services/ServiceSettings.h"

namespace sdk = platform::sdk;

void FirebaseManager::CheckDepencies() {
    ServiceSettings::ConfigureCollector();
    engine::Ref<FirebaseManager> self(this);
    sdk::PushSdk::CheckAndFixDependenciesAsync([self](DependencyStatus status) {
        // The Ref is tested only inside the posted call, on the main thread, since the manager may
        // be gone by then.
        engine::MainThread::Post([self, status] {
            if (self) self->CalledAfterSomeTime(status);
        });
    });
}

void FirebaseManager::CalledAfterSomeTime(DependencyStatus status) {
    dependencyStatus = status;
    if (status != DependencyStatus::Available) {
        CorvaneDebug::LogError("[FirebaseManager] push messaging unavailable: " +
                               std::to_string(static_cast<int>(status)));
        // Without the dependencies the routine never starts, so isFBinit stays 0 and no listener
        // is added.
        return;
    }
    StartCoroutine(StartAfterCheck());
}

engine::Routine FirebaseManager::StartAfterCheck() {
    while (!GameConfigs::CanCollectData()) co_await engine::NextFrame();
    // The advertising id goes with analytics only without anonymous tracking, as the choice
    // stands at this start.
    sdk::AnalyticsSdk::SetAdvertisingIdCollectionEnabled(!GameConfigs::IsAnonymousTracking());
    // Switched on after the advertising-id choice, so that the choice is already in place when
    // collection begins.
    sdk::AnalyticsSdk::SetAnalyticsCollectionEnabled(true);
    // Under-age users still get analytics, but no token registration and no listeners.
    if (ServiceSettings::AgeType() != GameConfigs::TYPE_AGE::underage) {
        engine::Ref<FirebaseManager> self(this);
        sdk::PushSdk::SetTokenRegistrationOnInitEnabled(true);
        sdk::PushSdk::AddTokenReceived([self](const std::string& received) {
            engine::MainThread::Post([self, received] {
                if (self) self->OnTokenReceived(received);
            });
        });
        sdk::PushSdk::AddMessageReceived([self](const std::string& from, const std::string& data) {
            engine::MainThread::Post([self, from, data] {
                if (self) self->OnMessageReceived(from, data);
            });
        });
    }
    // Set in both age cases: it says that the start routine ran through, not that a token exists.
    isFBinit = 1;
}

void FirebaseManager::OnTokenReceived(const std::string& receivedToken) {
    if (receivedToken.empty()) return;  // no token: the stored one stays
    // Stored even while notifications are off, so that SetToken can bring it back later; only the
    // in-memory copy depends on the setting.
    engine::Prefs::SetString(KEY_FIREBASE_TOKEN, receivedToken);
    token = NotificationManager::IsNotificationEnabled() ? receivedToken : "";
}

void FirebaseManager::OnMessageReceived(const std::string& from, const std::string& data) {
    CorvaneDebug::Log("[FirebaseManager] message", from, data);
}

void FirebaseManager::SetToken() {
    token = engine::Prefs::GetString(KEY_FIREBASE_TOKEN, "");
}

void FirebaseManager::ClearToken() {
    // An empty in-memory token would overwrite the stored one: keep that one instead.
    if (!token.empty()) engine::Prefs::SetString(KEY_FIREBASE_TOKEN, token);
    token.clear();
}

std::string FirebaseManager::VersionTopic() {
    // Version "1.2.3" gives "App_Version_Android_123".
    std::string digits;
    for (char c : engine::Application::version())
        if (c != '.') digits += c;
    return std::string("App_Version") + "_" + "Android" + "_" + digits;
}

// Moves the device from the topic stored under the key to the given one. An unchanged topic causes
// no service call, and with notifications off neither the subscription nor the record changes.
void FirebaseManager::SubscribeTopic(const std::string& topic, const char* key) {
    if (!NotificationManager::IsNotificationEnabled()) return;
    const std::string stored = engine::Prefs::GetString(key, "");
    if (stored != topic) {
        // Leaves the old topic first: after an update from 1.2 to 1.3 the device drops
        // App_Version_Android_12 and joins App_Version_Android_13. The record is written without
        // waiting for the service's answer.
        if (!stored.empty()) sdk::PushSdk::UnsubscribeAsync(stored);
        sdk::PushSdk::SubscribeAsync(topic);
        engine::Prefs::SetString(key, topic);
    }
    CorvaneDebug::Log("[FirebaseManager] topic " + topic);
}

void FirebaseManager::SubscribeGameAlias() {
    SubscribeTopic(GameConfigs::gameAlias, subscribe_app_name);
}

void FirebaseManager::SubscribeGameVersion() {
    SubscribeTopic(VersionTopic(), subscribe_app_version);
}

void FirebaseManager::SubscribeAge(int age) {
    // An age equal to STANDARD_AGE belongs to the older group. Both groups share one key, so a
    // changed age replaces the topic.
    SubscribeTopic(age >= AgeGatePolicy::STANDARD_AGE ? "Equal_Or_Greater_Than_13" : "Under_13",
                   subscribe_age);
}

engine::Routine FirebaseManager::SubscribeTopicsRoutine() {
    co_await engine::Seconds(1);
    SubscribeGameAlias();
    SubscribeGameVersion();
}

void FirebaseManager::SubscribeTopics() {
    StartCoroutine(SubscribeTopicsRoutine());
}

engine::Routine FirebaseManager::UnsubscribeAllRoutine() {
    co_await engine::Seconds(1);
    // There is no notification check here, so this also works once they are switched off.
    for (const char* key : {subscribe_age, subscribe_app_name, subscribe_app_version}) {
        const std::string stored = engine::Prefs::GetString(key, "");
        if (!stored.empty()) sdk::PushSdk::UnsubscribeAsync(stored);
        // The emptied record makes the next SubscribeTopic see a difference and subscribe again.
        engine::Prefs::SetString(key, "");
    }
}

void FirebaseManager::UnsubscribeAll() {
    StartCoroutine(UnsubscribeAllRoutine());
}
