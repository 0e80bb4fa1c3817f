#pragma once

// The main menu ("MainMenu") with the app's managers over the local backend: the
// account, the game services (a recording stand-in for the platform) and the real per-title
// configuration, at 1280 x 720. Until a play session runs, saves are written by a stand-in of
// the core (`coreWrites`, `saves`).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/AccountManager.h"
#include "backend/ServicesManager.h"
#include "engine/core/Scene.h"
#include "framework/BaseGameDialog.h"
#include "framework/GameManager.h"
#include "frontend/MainMenuScene.h"
#include "platform/sdk/RecordingGameServices.h"
#include "saves/GameSave.h"
#include "tests/backend/BackendFixture.h"
#include "tests/support/StandInStateWriter.h"
#include "tests/support/player/PlayerDriver.h"

namespace flowstest {

class FlowsTest : public vh::test::BackendTest {
protected:
    // The main menu's start button, below its scene object.
    static constexpr const char* kStartButton = "PanelLeft/RegionStart/ButtonStart";
    using Services = platform::sdk::RecordingGameServices;
    static constexpr const char* kAuthCode = "flows-auth-code";

    void SetUp() override;
    void TearDown() override;

    AccountManager* account() { return AccountManager::instance(); }
    ServicesManager* gameServices() { return ServicesManager::instance(); }
    GameManager* gm() { return GameManager::instance(); }
    GameSave& store() { return *account()->GameSaveManager(); }
    MainMenuScene* menu() {
        return gm() ? dynamic_cast<MainMenuScene*>(gm()->MainMenuScene()) : nullptr;
    }
    BaseGameScene* screen() { return player.Screen(); }
    Services& platform() { return *services_; }
    std::string Player() { return backend->PlayerIdForAuthCode(kAuthCode); }

    // Saves of a stand-in core: each writes a state of its own ("STATE<slot>:<n>"). With
    // `holdSaves` the answer waits for AnswerSave(). A session host that wakes later takes
    // over the saves.
    void InstallStandInCore();
    void UninstallStandInCore() { standInCore_.Uninstall(); }
    void AnswerSave();
    // The slot file's text: the stand-in core's text for its saves, else the bytes as they are.
    std::string FileOf(int slot);
    static int TitleOfSlot(int slot);
    // A file in the slot, with its save time and labels as a save would leave them.
    void PutSave(int slot, const std::string& bytes, int64_t unixMs = 0,
                 const std::string& lang = "EN", bool cheat = false);

    // A backend login through the game services; waits for the confirmation and its sync, then
    // closes the confirmation.
    void SignIn();
    // A save of the first title that another device put in the cloud, carrying `bytes` (see
    // tests/support/StateFiles.h).
    void PutCloudSave(const std::string& bytes);
    // A sync of the signed-in account whose cell list the server holds back (or answers as
    // `answer` says); the next list request is answered at once.
    void HoldSync(vh::servers::Scripted answer = vh::servers::Scripted::Delay(5));
    void SetUnderAge() { account()->SetUserAge(8); }
    void SetOnline(bool online);

    // ---- dialogs
    // On top: the question after a timed-out save sync, try again or continue, and no spinner.
    void ExpectSyncTimeOutQuestion();
    // Opens a dialog template on the current scene with `data`; a slot dialog gets the main
    // menu's way into play, as the start dialog hands it over.
    BaseGameDialog* Open(const engine::Prefab& dialogTemplate, const std::string& data);

    vh::test::PlayerDriver player;
    int saves = 0;
    bool coreWrites = true;
    bool holdSaves = false;
    AccountManager::BoolAction heldSave;

private:
    std::shared_ptr<Services> services_;
    vh::test::StandInStateWriter standInCore_;
};

// The flows with the "Game" scene replaced by a stand-in that notes what a play session would
// start from; the scene registered before comes back after the test.
class GameStartsTest : public FlowsTest {
protected:
    struct GameStart {
        std::string path;
        bool cheat = false;
        PlayingMode mode = PlayingMode::None;
    };

    void SetUp() override;
    void TearDown() override;
    bool WaitForStart() {
        return Wait([&] { return !starts.empty(); });
    }

    std::vector<GameStart> starts;

private:
    engine::SceneBuilder previous_;
};

// The main string table's text of a key.
std::string L(const std::string& key);

}  // namespace flowstest
