/*
 * Starts the ad network at most once per run and acts on its answer. Init picks the game id and
 * banner placement by the ad choice; InitAdsManager then sends the privacy records and makes the
 * two full-screen controllers before it starts the network, so the answer finds them ready. That
 * answer arrives through InitListener, which posts it to the main thread, where success loads both
 * placements and failure is only logged.
 */
#include "services/AdsManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "framework/CorvaneDebug.h"
#include "framework/GameConfigs.h"
#include "services/AnalyticsManager.h"
#include "services/NotificationManager.h"
#include "services/ServiceSettings.h"

namespace sdk = platform::sdk;

// The network's initialisation listener: its answers move to the main thread, for the
// manager that is still alive.
class AdsManager::InitListener : public sdk::IAdsInitializationListener {
public:
    explicit InitListener(engine::Ref<AdsManager> manager) : manager_(std::move(manager)) {}
    void OnInitializationComplete() override {
        // The reference is tested when the posted task runs, not when it is posted, as the manager
        // may be destroyed in between.
        engine::MainThread::Post([m = manager_] {
            if (m) m->OnInitializationComplete();
        });
    }
    void OnInitializationFailed(sdk::AdsInitializationError error,
                                const std::string& message) override {
        engine::MainThread::Post([m = manager_, error, message] {
            if (m) m->OnInitializationFailed(error, message);
        });
    }

private:
    engine::Ref<AdsManager> manager_;
};

void AdsManager::Awake() {
    CorvaneMonoSingleton::Awake();
    // A second instance stops here and sets up no banner controller.
    if (instance() != this) return;
    if (!bannerController) {
        auto* c = GetComponent<KestrelAdsBannerController>();
        bannerController = c ? c : gameObject()->AddComponent<KestrelAdsBannerController>();
    }
}

void AdsManager::Init() {
    if (_isInited) {
        CorvaneDebug::Log("AdsManager", "Init: already started");
        return;
    }
    // Set before the work starts, so a later call is refused even if the network then fails: Init
    // makes no second attempt in a run.
    _isInited = true;
    const bool testMode = false;
    const bool childDirected = GameConfigs::IsAdTypeGeneric();
    _gameID = childDirected ? GameConfigs::KestrelAds_GameID_Android_COPPA
                            : GameConfigs::KestrelAds_GameID_Android;
    _bannerPlacementID = childDirected ? GameConfigs::KestrelAds_Banner_PlacementID_COPPA
                                       : GameConfigs::KestrelAds_Banner_PlacementID;
    _tempTestMode = testMode;
    InitAdsManager(_gameID, _tempTestMode);
}

void AdsManager::InitAdsManager(const std::string& gameId, bool testMode) {
    ServiceSettings::ConfigureCollector();
    // The flag is inverted: generic ads count as consent refused. The records go out before
    // Initialize so that the network starts with them in place.
    SetConsent(!GameConfigs::IsAdTypeGeneric());
    sdk::AdsSdk::SetDebugMode(testMode);
    // Made even when the id is empty, so both pointers are set after Init; they load only once the
    // network reports success.
    interstitialController = std::make_shared<KestrelAdsInterstitialController>();
    rewardedVideoController = std::make_shared<KestrelAdsRewardedVideoController>();
    if (gameId.empty()) {
        // Without an id the network cannot start: nothing loads and every show fails.
        engine::Log::Warning(
            std::string("[AdsManager] the settings give no ad-network game id (\"") +
            (GameConfigs::IsAdTypeGeneric() ? "KestrelAds_GameID_Android_COPPA"
                                            : "KestrelAds_GameID_Android") +
            "\"): ads stay off");
    } else {
        ServiceSettings::DeclareAdGames();
        initListener_ = std::make_shared<InitListener>(engine::Ref<AdsManager>(this));
        sdk::AdsSdk::Initialize(gameId, testMode, initListener_);
    }
    // Outside the branch above, so both calls are made without a game id too; a manager that does
    // not exist is skipped.
    if (auto* analytics = AnalyticsManager::instance()) analytics->AdInitialize();
    if (auto* notifications = NotificationManager::instance()) notifications->Init(true);
    engine::Log::Info("[AdsManager] ad network " + sdk::AdsSdk::version());
}

// Each record is its own AdsMetaData and is handed over separately. With accepted true and a saved
// ccpa regime, user/nonbehavioral is "false", privacy/mode is "mixed" and privacy/consent is
// "true"; with another regime the last one becomes gdpr/consent.
void AdsManager::SetConsent(bool accepted) {
    sdk::AdsMetaData user("user");
    user.Set("nonbehavioral", accepted ? "false" : "true");
    sdk::AdsSdk::SetMetaData(user);
    sdk::AdsMetaData mode("privacy");
    mode.Set("mode", "mixed");
    sdk::AdsSdk::SetMetaData(mode);
    const bool ccpa = GameConfigs::SavedCountryType() == GameConfigs::TYPE_COUNTRY_INDEX::ccpa;
    sdk::AdsMetaData consent(ccpa ? "privacy" : "gdpr");
    consent.Set("consent", accepted ? "true" : "false");
    sdk::AdsSdk::SetMetaData(consent);
}

void AdsManager::ReInit() {}

void AdsManager::OnInitializationComplete() {
    CorvaneDebug::Log("AdsManager", "the ad network has started");
    if (interstitialController) interstitialController->LoadAds();
    if (rewardedVideoController) rewardedVideoController->LoadAds();
}

void AdsManager::OnInitializationFailed(sdk::AdsInitializationError error,
                                        const std::string& message) {
    CorvaneDebug::LogError("AdsManager", static_cast<int>(error), message);
    engine::Log::Warning("[AdsManager] the ad network did not start: " + message);
}
