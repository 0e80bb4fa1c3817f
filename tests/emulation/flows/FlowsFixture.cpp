#include "tests/emulation/flows/FlowsFixture.h"

#include <chrono>
#include <thread>
#include <utility>

#include "backend/CorvaneSDK.h"
#include "emulation/play/DialogSaveLoad.h"
#include "engine/core/MainThread.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/ui/Text.h"
#include "framework/Dialog2Buttons.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogLoading.h"
#include "framework/DialogOpener.h"
#include "framework/GameConfigs.h"
#include "framework/MyLocalizationManager.h"
#include "framework/MyUtilities.h"
#include "frontend/RegionStart.h"
#include "input/TouchControlManager.h"
#include "scenes/GameScene.h"
#include "scenes/MainMenu.h"
#include "tests/support/StateFiles.h"

namespace flowstest {

// Expected texts are looked up by key at run time, so the tests compare against the loaded strings
// and hold no wording of their own.
std::string L(const std::string& key) {
    return MyLocalizationManager::LoadKey(key);
}

// The platform services, the auth code mapping and the configuration are in place before the menu
// scene loads, because its managers start running with that load.
void FlowsTest::SetUp() {
    BackendTest::SetUp();
    engine::InputSystem::ResetForTesting();
    MyLocalizationManager::ResetForTesting();
    TouchControlManager::SetCanShowControl(true);
    services_ = std::make_shared<Services>();
    services_->SetPlayer("g-flows", "Flows Player", kAuthCode);
    // The code the platform hands out and the backend's player are tied here; Player() later finds
    // the account by the same code.
    backend->MapAuthCode(kAuthCode, "flows-player");
    platform::sdk::GameServices::Install(services_);
    GameSave::ResetForTesting();
    GameConfigs::ResetForTesting();
    GameConfigs::LoadConfig();
    engine::Scenes::Register(scenes::kMainMenuScene, &scenes::BuildMainMenuScene);
    world().LoadSceneNow(scenes::kMainMenuScene);
    Step();  // the screen registers one frame after its load
    sdk = CorvaneSDK::instance();
    ASSERT_NE(sdk, nullptr);
    ASSERT_NE(menu(), nullptr);
    ASSERT_TRUE(Settle());
    // Requests made while the menu started are dropped, so a test sees just those it causes
    // itself.
    backend->ClearRequests();
    InstallStandInCore();
}

// The services are uninstalled before their auth code threads are joined, and the object is
// released last because the join still needs it. The null check covers a set-up that ended before
// creating them.
void FlowsTest::TearDown() {
    BackendTest::TearDown();
    platform::sdk::GameServices::Install(nullptr);
    GameSave::ResetForTesting();
    if (services_) services_->JoinAuthCodeThreads();
    services_.reset();
    engine::InputSystem::ResetForTesting();
    MyLocalizationManager::ResetForTesting();
    TouchControlManager::ResetForTesting();
}

void FlowsTest::InstallStandInCore() {
    // The counter goes up for failed attempts too, so the number in a state's text is that of the
    // attempt: a third attempt, into slot 1, writes "STATE1:3".
    standInCore_.write = [this](const std::string& path, SaveStateCompleted done) {
        const int slot = vh::test::StandInStateWriter::SlotOf(store(), path);
        ++saves;
        // With coreWrites off the write is skipped entirely, so the slot keeps whatever file it
        // had while the caller gets the failure outcome.
        const bool ok =
            coreWrites &&
            engine::Files::WriteAtomic(
                path, vh::test::StateFileOf(TitleOfSlot(slot), "STATE" + std::to_string(slot) +
                                                                   ":" + std::to_string(saves)));
        const SaveError outcome = vh::test::StandInStateWriter::Outcome(ok);
        // A held save is already on disk and its outcome is fixed; just the answer is delayed. The
        // bool passed on release is ignored, and a second held save replaces the first.
        if (holdSaves)
            heldSave = [done, outcome](bool) { done(outcome); };
        else
            done(outcome);
    };
    standInCore_.Install();
}

// The member is emptied before the call, so a callback that starts another held save can store its
// own answer. Without a held save nothing happens.
void FlowsTest::AnswerSave() {
    if (auto done = std::exchange(heldSave, nullptr)) done(true);
}

// Slots are numbered across titles: with three per title, slot 7 gives 7 / 3 = 2. A negative slot,
// such as the offline save's -1, belongs to the selected title instead.
int FlowsTest::TitleOfSlot(int slot) {
    return slot >= 0 ? slot / GameSave::MAX_SLOT : GameConfigs::indexGame();
}

std::string FlowsTest::FileOf(int slot) {
    const std::string file = engine::Files::ReadText(store().GetSlotPath(slot)).value_or("<none>");
    const std::string tag = vh::test::TagOfStateFile(file, TitleOfSlot(slot));
    return tag.empty() ? file : tag;
}

// Writes the file and its labels directly, without the core or an upload, so the backend knows
// nothing of this save.
void FlowsTest::PutSave(int slot, const std::string& bytes, int64_t unixMs, const std::string& lang,
                        bool cheat) {
    ASSERT_TRUE(engine::Files::WriteAtomic(store().GetSlotPath(slot), bytes));
    store().SetSlotModifyTime(slot, unixMs);
    store().SetSlotLanguage(slot, lang);
    store().SetSlotCheatStatus(slot, cheat ? "true" : "false");
}

// The waits follow the login's own order: authenticated, cloud list received, sync finished.
// Returning earlier would let the sign-in's sync run into the slots a test prepares next.
void FlowsTest::SignIn() {
    platform().SetAuthenticated(true);
    gameServices()->SignInMarquelServer("");
    ASSERT_TRUE(Wait([&] { return account()->IsAuthenticated(); }));
    ASSERT_TRUE(Wait([&] { return account()->ListCloudSaveInfo().has_value(); }));
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Wait([&] { return !account()->IsSaveSyncing(); }));
    // The sign-in's own confirmation.
    ASSERT_TRUE(Wait([&] { return player.Top<DialogConfirmation>() != nullptr; }));
    player.Top<DialogConfirmation>()->OnButtonClicked();
    player.Play(0.6);
    backend->ClearRequests();
}

void FlowsTest::PutCloudSave(const std::string& bytes) {
    vh::servers::BackendCell cell;
    cell.category = "0";
    cell.lang = "EN";
    cell.cheat = "False";
    cell.file = vh::test::StateFileOf(0, bytes);
    // The checksum a cell carries: MD5 of the file in upper-case hexadecimal.
    const std::string path = engine::Files::Data("md5-input").string();
    ASSERT_TRUE(engine::Files::WriteAtomic(path, *cell.file));
    cell.checksum = MyClasses::MyUtilities::HashMD5Hex(path).value_or("");
    engine::Files::Delete(path);
    backend->AddCell(Player(), cell);
}

// The answer is scripted before the sync starts, since the sync's list request is what consumes
// it.
void FlowsTest::HoldSync(vh::servers::Scripted answer) {
    backend->Script(vh::servers::backend::kCellList, answer);
    account()->SyncSave(true);
    ASSERT_TRUE(account()->IsSaveSyncing());
}

void FlowsTest::SetOnline(bool online) {
    engine::Application::SetInternetReachability(
        online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
               : engine::NetworkReachability::NotReachable);
}

void FlowsTest::ExpectSyncTimeOutQuestion() {
    auto* question = player.Top<Dialog2Buttons>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_TITLE_SAVE_SYNCING_TIMEOUT"));
    EXPECT_EQ(player.TopContent(), L("_DIALOG_CONTENT_SAVE_SYNCING_TIMEOUT"));
    EXPECT_EQ(question->txtButtonNamePositive->text, L("_DIALOG_BUTTON_TRY_AGAIN"));
    EXPECT_EQ(question->txtButtonNameNegative->text, L("_DIALOG_BUTTON_CONTINUE"));
    EXPECT_TRUE(question->btnClose->activeSelf());
    EXPECT_TRUE(question->CanBeClosedByPhysicalBackBtn());
    EXPECT_EQ(player.CountOpen<DialogLoading>(), 0);
}

// Slot dialogs get their start callback through the opener's hook; other dialogs pass through
// unchanged. The menu is looked up when the callback runs, not captured, as it may be gone by
// then.
BaseGameDialog* FlowsTest::Open(const engine::Prefab& dialogTemplate, const std::string& data) {
    DialogOpener* opener = gm()->DIALOG_OPENER();
    auto handOver = [this](BaseGameDialog& dialog) {
        if (auto* slots = dynamic_cast<DialogSaveLoad*>(&dialog))
            slots->startGame = [this](const std::string& d) {
                if (auto* region = menu() ? menu()->regionStart() : nullptr)
                    region->StartCorvane(d);
            };
    };
    return opener ? opener->OpenDialog(dialogTemplate, data, handOver) : nullptr;
}

void GameStartsTest::SetUp() {
    FlowsTest::SetUp();
    // The builder is copied, because registering the recorder below replaces the entry it points
    // to.
    if (const auto* builder = engine::Scenes::Get(scenes::kGameScene)) previous_ = *builder;
    // The play scene itself is not under test: a stand-in notes what it would start from.
    engine::Scenes::Register(scenes::kGameScene, [this](engine::Scene&) {
        // The values are read while the scene is being built, so they show what the save store and
        // game manager held at the moment of the start.
        auto* saves = GameSave::Instance();
        starts.push_back({saves ? saves->CurFilePath() : "", saves && saves->CheatEnabled,
                          gm() ? gm()->ModePlay() : PlayingMode::None});
    });
}

// The builder goes back before the base tears down, since the recorder captures this fixture. If
// none was registered before, the real game scene is put in.
void GameStartsTest::TearDown() {
    engine::Scenes::Register(scenes::kGameScene,
                             previous_ ? previous_ : engine::SceneBuilder(&scenes::BuildGameScene));
    FlowsTest::TearDown();
}

}  // namespace flowstest
