#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Routine.h"
#include "framework/AnalyticsCounters.h"
#include "framework/CorvaneMonoSingleton.h"
#include "framework/FrameworkSeams.h"

// What an event send looks like to the SDK stand-ins: the pipeline it went to, its name and
// its parameters in order. User properties travel the same way (name = property, one param).
struct AnalyticsRecord {
    enum class Pipeline { Analytics, Attribution, UserProperty };
    Pipeline pipeline;
    std::string name;
    std::vector<std::pair<std::string, std::string>> params;
};

// The analytics and attribution manager, as far as the framework, play session, input and
// account layers use it. Sends go to `sink` when set (the SDK stand-ins) and are kept in
// `sent` in order. The live instance takes the reports of the layers below
// (IAnalyticsReports).
class AnalyticsManager : public CorvaneMonoSingleton<AnalyticsManager>, public IAnalyticsReports {
public:
    enum class EAdType { banner = 0, interstitial = 1, native = 2, incent = 3 };
    enum class AdLocation {
        mainMenu = 0,
        adImpression = 1,
        saveSlot = 2,
        loadSlot = 3,
        rewind = 4,
        startNewGame = 5
    };
    static std::string NameOf(EAdType type);
    static std::string NameOf(AdLocation location);

    static constexpr int64_t SESSION_TIMEOUT_DURATION = 1800000;
    static constexpr const char* kAppOpenPref = AnalyticsCounters::kAppOpenPref;
    static constexpr const char* kSessionSavePref = AnalyticsCounters::kSessionSavePref;
    static constexpr const char* kSessionIdPref = "SessionID";

    // App openings counted so far (preference "AppOpen", 0 when missing).
    static int CacheCountAppOpen();
    // One more save in this session (preference "SessionSave").
    static void CountSave();

    // A change of reachability: a loss is remembered as a pending
    // "session_without_connectivity"; a return sends it, then "session_with_connectivity".
    void OnInternetConnectChanged(bool isConnect) override;
    // Player input this frame: while a session runs, its end moves to now plus the smaller of
    // SESSION_TIMEOUT_DURATION and the time left until the next day.
    void OnPlayerAction() override;
    // Waits until the analytics service is available, then sets soft_ver and fcm_token, and
    // user_id and sex when given. Start it with StartCoroutine on this manager.
    engine::Routine OnUpdtaeUserProperties(std::optional<std::string> userID,
                                           std::optional<std::string> gender);
    // Starts OnUpdtaeUserProperties with the user id and no gender.
    void UpdateUserProperties(const std::string& userID) override;
    void PauseMenuOpen();
    void PauseMenuClose();
    void sendAppsFlyerContentViewEndEvent(const std::string& ad_Type,
                                          const std::string& ad_Location);
    void SendRewindEvent(const std::string& rewindStatus);

    // Session state of the analytics pipeline (times in Unix ms, -1 = not set).
    int64_t mPauseMenuOpenTime = -1;
    int64_t mSessionTargetEndTime = -1;
    std::function<void()> trackdisconnect;
    // Whether the analytics service reports itself available, and the push token.
    bool serviceAvailable = true;
    std::string pushToken;

    std::function<void(const AnalyticsRecord&)> sink;
    std::vector<AnalyticsRecord> sent;
    // Every reachability change reported, in order.
    std::vector<bool> connectChanges;

    void Awake() override;

private:
    using Params = std::vector<std::pair<std::string, std::string>>;
    void Send(AnalyticsRecord::Pipeline pipeline, const std::string& name, Params params);
    static std::string SessionId();
};
