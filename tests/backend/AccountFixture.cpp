#include "tests/backend/AccountFixture.h"

#include "engine/core/MainThread.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Text.h"
#include "framework/AppSettings.h"
#include "framework/Dialog2Buttons.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogLoading.h"
#include "framework/GameConfigs.h"
#include "framework/MyLocalizationManager.h"
#include "framework/NetworkManager.h"
#include "framework/SceneController.h"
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

void AccountTest::SwitchToDevice(size_t index) {
    world_.reset();
    engine::MainThread::Clear();
    while (devices_.size() <= index) {
        Device d{std::make_unique<TempDir>(), std::make_shared<Services>()};
        devices_.push_back(std::move(d));
    }
    current_ = index;
    const std::filesystem::path dir =
        devices_[index].dir ? devices_[index].dir->path() : data_->path();
    engine::Files::SetDataPath(dir);
    if (!engine::Files::Exists(engine::Files::Data(AppSettings::kDataFile))) WriteSettings();
    AppSettings::Reload();
    world_ = std::make_unique<engine::World>(std::make_unique<engine::ManualClock>());
    engine::AttachPrefsAutosave(*world_);
    UsePlayer(authCode_ + "-" + std::to_string(index), accountName_);
    BuildDevice();
}

BaseGameScene* AccountTest::screen() {
    auto* sc = SceneController::instance();
    return sc ? sc->CurrentGameScene() : nullptr;
}

void AccountTest::SignIn() {
    platform().SetAuthenticated(true);
    gameServices()->SignInMarquelServer("");
    ASSERT_TRUE(Wait([&] { return account()->IsAuthenticated(); }));
    ASSERT_TRUE(Wait([&] { return Top<DialogConfirmation>() != nullptr; }));
    ASSERT_TRUE(Wait([&] { return account()->ListCloudSaveInfo().has_value(); }));
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Wait([&] { return !account()->IsSaveSyncing(); }));
}

std::vector<BaseGameDialog*> AccountTest::Dialogs() {
    auto* s = screen();
    return s ? s->OpenDialogs() : std::vector<BaseGameDialog*>{};
}

std::string AccountTest::TopTitle() {
    if (auto* c = Top<DialogConfirmation>()) return c->txtTitle ? c->txtTitle->text : "";
    if (auto* y = Top<Dialog2Buttons>()) return y->txtTitle ? y->txtTitle->text : "";
    if (auto* l = Top<DialogLoading>()) return l->txtTitle ? l->txtTitle->text : "";
    return "";
}

std::string AccountTest::TopContent() {
    if (auto* c = Top<DialogConfirmation>()) return c->txtContent ? c->txtContent->text : "";
    if (auto* y = Top<Dialog2Buttons>()) return y->txtContent ? y->txtContent->text : "";
    return "";
}

bool AccountTest::Click(engine::Component* owner, const std::string& path) {
    if (!owner) return false;
    auto* obj = owner->gameObject()->Find(path);
    auto* button = obj ? obj->GetComponent<engine::Button>() : nullptr;
    return button && button->Click();
}

void AccountTest::Run(double seconds) {
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) {
        Step(1);
        if (i % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace vh::test
