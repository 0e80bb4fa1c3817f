/*
 * Runs account tests against the local backend on one or more simulated devices, each with its own
 * data folder and recorded game services. Setup fills slot 0 and builds its scene; switching ends
 * the running world, moves the data path and builds again through the same steps. The current
 * index decides which recorder receives the player, so it must be set before a player is chosen or
 * a scene built.
 */
#include "tests/backend/AccountFixture.h"

#include "engine/core/MainThread.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "framework/AppSettings.h"
#include "framework/DialogConfirmation.h"
#include "framework/GameConfigs.h"
#include "framework/MyLocalizationManager.h"
#include "framework/NetworkManager.h"
#include "input/TouchControlManager.h"
#include "saves/GameSave.h"
#include "scenes/FrameworkManagers.h"
#include "services/AnalyticsManager.h"
#include "tests/support/scenes/FixtureScenes.h"

namespace vh::test {

void AccountTest::SetUp() {
    BackendTest::SetUp();
    engine::InputSystem::ResetForTesting();
    MyLocalizationManager::ResetForTesting();
    TouchControlManager::SetCanShowControl(true);
    devices_.clear();
    devices_.push_back({nullptr, std::make_shared<Services>()});
    current_ = 0;
    UsePlayer(authCode_, accountName_);
    BuildDevice();
}

// The recorders' auth-code threads are joined while the device list still holds them; clearing the
// list comes after.
void AccountTest::TearDown() {
    BackendTest::TearDown();
    platform::sdk::GameServices::Install(nullptr);
    GameSave::ResetForTesting();
    for (auto& d : devices_) d.services->JoinAuthCodeThreads();
    devices_.clear();
    engine::InputSystem::ResetForTesting();
    MyLocalizationManager::ResetForTesting();
    TouchControlManager::ResetForTesting();
}

void AccountTest::UsePlayer(const std::string& authCode, const std::string& accountName) {
    authCode_ = authCode;
    accountName_ = accountName;
    platform().SetPlayer("g-" + accountName, "Name of " + accountName, authCode);
    backend->MapAuthCode(authCode, accountName);
}

// Requests made while starting up are cleared last, so a test sees only those it causes itself.
void AccountTest::BuildDevice() {
    platform::sdk::GameServices::Install(devices_[current_].services);
    GameSave::ResetForTesting();
    GameConfigs::ResetForTesting();
    GameConfigs::LoadConfig();
    vh::test::RegisterFrameworkFixtureScenes();
    world().LoadSceneNow(vh::test::kFixtureScene);
    Step();  // the scene registers one frame after its load
    auto* root = world().CreateObject("Account");
    sdk = root->AddComponent<CorvaneSDK>();
    root->AddComponent<NetworkManager>();
    root->AddComponent<AnalyticsManager>();
    root->AddComponent<AccountManager>();
    root->AddComponent<ServicesManager>();
    Step();
    EXPECT_TRUE(Settle());
    backend->ClearRequests();
}

// Player codes grow with each switch, since the new one is stored back: "device-auth-code" becomes
// "device-auth-code-1" on device 1, then "device-auth-code-1-0" back on device 0. The account name
// stays, so each code maps to the same backend player.
void AccountTest::SwitchToDevice(size_t index) {
    world_.reset();
    engine::MainThread::Clear();
    // Skipped indexes are filled too: going from device 0 straight to 2 also creates 1.
    while (devices_.size() <= index) {
        Device d{std::make_unique<TempDir>(), std::make_shared<Services>()};
        devices_.push_back(std::move(d));
    }
    current_ = index;
    const std::filesystem::path dir =
        devices_[index].dir ? devices_[index].dir->path() : data_->path();
    engine::Files::SetDataPath(dir);
    // Settings are written only on a first visit; a device returned to keeps its file.
    if (!engine::Files::Exists(engine::Files::Data(AppSettings::kDataFile))) WriteSettings();
    AppSettings::Reload();
    world_ = std::make_unique<engine::World>(std::make_unique<engine::ManualClock>());
    engine::AttachPrefsAutosave(*world_);
    UsePlayer(authCode_ + "-" + std::to_string(index), accountName_);
    BuildDevice();
}

// A failed assertion returns from this helper only, and the calling test runs on unless it checks
// for the failure.
void AccountTest::SignIn() {
    platform().SetAuthenticated(true);
    gameServices()->SignInMarquelServer("");
    ASSERT_TRUE(Wait([&] { return account()->IsAuthenticated(); }));
    ASSERT_TRUE(Wait([&] { return player.Top<DialogConfirmation>() != nullptr; }));
    ASSERT_TRUE(Wait([&] { return account()->ListCloudSaveInfo().has_value(); }));
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Wait([&] { return !account()->IsSaveSyncing(); }));
}

}  // namespace vh::test
