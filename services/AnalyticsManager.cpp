#include "services/AnalyticsManager.h"

#include <algorithm>

#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "framework/Installed.h"
#include "framework/MyTime.h"

std::string AnalyticsManager::NameOf(EAdType type) {
    switch (type) {
        case EAdType::banner:
            return "banner";
        case EAdType::interstitial:
            return "interstitial";
        case EAdType::native:
            return "native";
        case EAdType::incent:
            return "incent";
    }
    return "";
}

std::string AnalyticsManager::NameOf(AdLocation location) {
    switch (location) {
        case AdLocation::mainMenu:
            return "mainMenu";
        case AdLocation::adImpression:
            return "adImpression";
        case AdLocation::saveSlot:
            return "saveSlot";
        case AdLocation::loadSlot:
            return "loadSlot";
        case AdLocation::rewind:
            return "rewind";
        case AdLocation::startNewGame:
            return "startNewGame";
    }
    return "";
}

int AnalyticsManager::CacheCountAppOpen() {
    return AnalyticsCounters::AppOpenCount();
}

void AnalyticsManager::CountSave() {
    AnalyticsCounters::CountSave();
}

void AnalyticsManager::Awake() {
    CorvaneMonoSingleton::Awake();
    if (instance() == this) Installed<IAnalyticsReports>::Set(this, this);
}

void AnalyticsManager::UpdateUserProperties(const std::string& userID) {
    StartCoroutine(OnUpdtaeUserProperties(userID, std::nullopt));
}

std::string AnalyticsManager::SessionId() {
    return engine::Prefs::GetString(kSessionIdPref, "");
}

void AnalyticsManager::Send(AnalyticsRecord::Pipeline pipeline, const std::string& name,
                            Params params) {
    AnalyticsRecord record{pipeline, name, std::move(params)};
    if (sink) sink(record);
    sent.push_back(std::move(record));
}

void AnalyticsManager::OnInternetConnectChanged(bool isConnect) {
    connectChanges.push_back(isConnect);
    Params params{{"ses_id", SessionId()}};
    if (!isConnect) {
        trackdisconnect = [this, params] {
            Send(AnalyticsRecord::Pipeline::Attribution, "session_without_connectivity", params);
        };
        return;
    }
    if (trackdisconnect) {
        auto pending = std::move(trackdisconnect);
        trackdisconnect = nullptr;
        pending();
    }
    Send(AnalyticsRecord::Pipeline::Attribution, "session_with_connectivity", std::move(params));
}

void AnalyticsManager::OnPlayerAction() {
    if (mSessionTargetEndTime <= 0) return;
    int64_t now = MyTime::CurrentUnixTime();
    mSessionTargetEndTime =
        now + std::min<int64_t>(SESSION_TIMEOUT_DURATION, MyTime::TomorrowUnixTime() - now);
}

engine::Routine AnalyticsManager::OnUpdtaeUserProperties(std::optional<std::string> userID,
                                                         std::optional<std::string> gender) {
    while (!serviceAvailable) co_await engine::NextFrame();
    Send(AnalyticsRecord::Pipeline::UserProperty, "soft_ver",
         {{"value", engine::Application::version()}});
    Send(AnalyticsRecord::Pipeline::UserProperty, "fcm_token", {{"value", pushToken}});
    if (userID) Send(AnalyticsRecord::Pipeline::UserProperty, "user_id", {{"value", *userID}});
    if (gender) Send(AnalyticsRecord::Pipeline::UserProperty, "sex", {{"value", *gender}});
}

void AnalyticsManager::PauseMenuOpen() {
    int64_t now = MyTime::CurrentUnixTime();
    Params params{{"ses_id", SessionId()}, {"timestamp", std::to_string(now)}};
    Send(AnalyticsRecord::Pipeline::Analytics, "pause_start", params);
    Send(AnalyticsRecord::Pipeline::Attribution, "pause_start", params);
    mPauseMenuOpenTime = now;
}

void AnalyticsManager::PauseMenuClose() {
    if (mPauseMenuOpenTime < 0) return;
    int64_t now = MyTime::CurrentUnixTime();
    Params params{{"ses_id", SessionId()},
                  {"timestamp", std::to_string(now)},
                  {"num_sec", std::to_string((now - mPauseMenuOpenTime) / 1000)}};
    Send(AnalyticsRecord::Pipeline::Analytics, "pause_duration", params);
    Send(AnalyticsRecord::Pipeline::Attribution, "pause_duration", params);
    mPauseMenuOpenTime = -1;
}

void AnalyticsManager::sendAppsFlyerContentViewEndEvent(const std::string& ad_Type,
                                                        const std::string& ad_Location) {
    Send(AnalyticsRecord::Pipeline::Attribution, "sd_content_view_end",
         {{"adLocation", ad_Location}, {"af_ad_type", ad_Type}});
}

void AnalyticsManager::SendRewindEvent(const std::string& rewindStatus) {
    Send(AnalyticsRecord::Pipeline::Attribution, "rewind", {{"rewind_status", rewindStatus}});
}
