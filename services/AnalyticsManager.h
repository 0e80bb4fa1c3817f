#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Routine.h"
#include "framework/AnalyticsCounters.h"
#include "framework/CorvaneMonoSingleton.h"
#include "framework/FrameworkSeams.h"

// The one gateway through which the app reports what the player does. It feeds two outside
// services: the analytics batch (events queued in memory and handed to the analytics service
// 10 s after the latest one, or at once when 5 are queued, only with consent and once push
// messaging has started) and the attribution pipeline (events one by one, held in a pending
// list until the attribution service has started). Around them it keeps the analytics session
// (30 minutes without activity end it, and it never runs past midnight UTC), counts app starts,
// reports connectivity and sets the user properties. Main thread.
class AnalyticsManager : public CorvaneMonoSingleton<AnalyticsManager>, public IAnalyticsReports {
public:
    // ---- vocabulary; the member names are sent as written
    enum class EParam {
        ses_id = 0,
        timestamp = 1,
        age = 2,
        sec_since_startup = 3,
        num_sec = 4,
        type = 5,
        with_connectivity = 6,
        app_version = 7,
        num_save = 8
    };
    enum class EProperty {
        App_Version = 0,
        Device_Model = 1,
        Gender = 2,
        Age = 3,
        Interests = 4,
        New = 5,
        Established = 6,
        OS_Version = 7,
        user_id = 8,
        fcm_token = 9,
        soft_ver = 10,
        sex = 11
    };
    enum class EAdType { banner = 0, interstitial = 1, native = 2, incent = 3 };
    enum class AdLocation {
        mainMenu = 0,
        adImpression = 1,
        saveSlot = 2,
        loadSlot = 3,
        rewind = 4,
        startNewGame = 5
    };
    enum class EEvent {
        app_reopen,
        game_update,
        session_length,
        saves_used,
        session_with_connectivity,
        session_without_connectivity,
        emu_boot,
        pause_start,
        pause_duration,
        ad_init,
        ad_complete,
        ad_request,
        ad_impression,
        leaderboard,
        // Declared; nothing raises them.
        first_open,
        user_engagement,
        session_start,
        app_update,
        app_remove,
        os_update,
        app_clear_data,
        app_exception,
        notification_foreground,
        notification_receive,
        notification_open,
        dynamic_link_firt_open,
        dynamic_link_app_open,
        dynamic_link_app_update,
        age_gate,
        ad_banner_clicked,
        ad_interstitial_clicked,
        ad_native_clicked,
    };
    static std::string NameOf(EParam param);
    static std::string NameOf(EProperty property);
    static std::string NameOf(EAdType type);
    static std::string NameOf(AdLocation location);
    static std::string NameOf(EEvent event);

    // Event parameters in the order they are added.
    using Params = std::vector<std::pair<std::string, std::string>>;
    struct Event {
        EEvent Type;
        Params Data;
    };

    static constexpr int EVENT_FLUSH_NUMBER = 5;
    static constexpr int64_t EVENT_FLUSH_TIME = 10000;
    static constexpr int64_t SESSION_MIN_DURATION = 10000;
    static constexpr int64_t SESSION_TIMEOUT_DURATION = 1800000;
    // The next session starts this long after an end.
    static constexpr int64_t SESSION_NEXT_DELAY = 1000;

    // Preference keys.
    static constexpr const char* kAppOpenPref = AnalyticsCounters::kAppOpenPref;
    static constexpr const char* kLastVersionPref = "LastVersion";
    static constexpr const char* kSessionIdPref = "SessionID";
    static constexpr const char* kSessionStartPref = "SessionStart";
    static constexpr const char* kSessionEndPref = "SessionEnd";
    static constexpr const char* kSessionPausePref = "SessionPause";
    static constexpr const char* kSessionSavePref = AnalyticsCounters::kSessionSavePref;

    // ---- fields, in declaration order (times in Unix ms, -1 = not set)
    std::vector<Event> mListEvent;
    bool mIsAdInit = false;
    bool mIsAdInitCompleted = false;
    bool mIsEmulationBooted = false;
    int64_t mPauseMenuOpenTime = -1;
    int64_t mFlushTargetTime = -1;
    int64_t mSessionTargetMinTime = -1;
    int64_t mSessionTargetEndTime = -1;
    int64_t mSessionTargetNewTime = -1;
    // Attribution service: -1 not started, 1 starting, 0 started.
    int32_t _appflyerInitState = -1;
    std::vector<std::pair<std::string, Params>> _listPendingEvents;
    std::function<void()> trackdisconnect;

    // ---- machinery
    // Starts the attribution service and the start routine; once per run.
    void Init();
    // App starts counted so far ("AppOpen").
    static int CacheCountAppOpen();
    void OnPlayerAction() override;
    void OnInternetConnectChanged(bool isConnect) override;
    // Waits until push messaging reports its services available, then sets soft_ver and
    // fcm_token, and user_id (only without anonymous tracking) and sex when given.
    engine::Routine OnUpdtaeUserProperties(std::optional<std::string> userID,
                                           std::optional<std::string> gender);
    void UpdateUserProperties(std::optional<std::string> userID, std::optional<std::string> gender);
    // The signed-in player's id (the account's login): user properties with it, no gender.
    void UpdateUserProperties(const std::string& userID) override;
    void _AddIntoFirebase(EEvent type, Params data);
    void _SendToAppsFlyer(const std::string& eventName, Params data);
    void _FlushFirebaseEvents();

    // ---- reporting operations
    void EmulationBoot();
    void PauseMenuOpen();
    void PauseMenuClose();
    static void CountSave();
    void AdInitialize();
    void AdComplete();
    void AdRequest(EAdType type);
    void AdImpression(EAdType type);
    void sendAppsFlyerAdViewEvent(const std::string& view_complete, const std::string& content_type,
                                  const std::string& ad_id, const std::string& ad_Type,
                                  const std::string& ad_Location);
    void sendAppsFlyerContentViewEndEvent(const std::string& ad_Type,
                                          const std::string& ad_Location);
    void sendAppsFlyerAdClickEvent(const std::string& ad_id);
    void SendRewindEvent(const std::string& rewindStatus);
    void LeaderboardOpen();
    void SendATTtrackingEvent(const std::string& status);
    void SendFirstSeenEvent(bool value, const std::string& status);

    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    class ConversionListener;

    engine::Routine DoStart();
    void AppReOpen();
    void SessionStart(int64_t forcedStart = -1);
    void SessionEnd(int64_t forcedEnd = -1);
    void _CalculateSessionEndTime();
    static std::string SessionId();
    static int64_t StoredTime(const char* key);
    static bool MessagingAvailable();
    static bool PrimaryPointerPressedThisFrame();

    bool attributionOn_ = false;
    // The anonymous-tracking choice as it stood at Init; a change applies from the next start.
    std::optional<bool> anonymousAtStart_;
    std::shared_ptr<ConversionListener> conversionListener_;
};
