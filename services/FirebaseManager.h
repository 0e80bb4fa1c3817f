#pragma once

#include <string>

#include "engine/core/Routine.h"
#include "framework/CorvaneMonoSingleton.h"
#include "platform/sdk/PushSdk.h"

// Push messaging and the analytics service that comes with it: the dependency check, the start
// once consent is given, the device's push token, and the title's two push topics (the title
// alias and the installed version). Only users who are not under age get a token, and topics
// are followed only while notifications are enabled. Main thread; the service's answers are
// moved here from the SDK thread.
class FirebaseManager : public CorvaneMonoSingleton<FirebaseManager> {
public:
    using DependencyStatus = platform::sdk::DependencyStatus;

    static constexpr const char* subscribe_age = "subscribe_age";
    static constexpr const char* subscribe_app_version = "subscribe_app_version";
    static constexpr const char* subscribe_app_name = "subscribe_app_name";
    static constexpr const char* KEY_FIREBASE_TOKEN = "KEY_FIREBASE_TOKEN";

    // The in-memory token: empty while notifications are off or before one arrived. Never
    // logged.
    std::string token;
    DependencyStatus dependencyStatus = DependencyStatus::UnavailableOther;
    int isFBinit = 0;

    // Starts the service's dependency check; its answer continues in CalledAfterSomeTime.
    void CheckDepencies();
    // After 1 s: the title-alias topic, then the version topic.
    void SubscribeTopics();
    // After 1 s: leaves the stored age, title-alias and version topics and forgets them.
    void UnsubscribeAll();
    // In-memory token = the stored one.
    void SetToken();
    // Stores the in-memory token (when there is one), then empties it.
    void ClearToken();
    void SubscribeAge(int age);
    const std::string& Token() const { return token; }
    DependencyStatus Status() const { return dependencyStatus; }

    // The version topic of the installed app: "App_Version_Android_" + version without dots.
    static std::string VersionTopic();

    // The answers, on the main thread.
    void CalledAfterSomeTime(DependencyStatus status);
    void OnTokenReceived(const std::string& receivedToken);
    void OnMessageReceived(const std::string& from, const std::string& data);

private:
    engine::Routine StartAfterCheck();
    engine::Routine SubscribeTopicsRoutine();
    engine::Routine UnsubscribeAllRoutine();
    void SubscribeGameAlias();
    void SubscribeGameVersion();
    static void SubscribeTopic(const std::string& topic, const char* key);
};
