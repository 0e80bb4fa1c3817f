#pragma once

// A play session over the real core, in a world on a manual clock: the managers a directly
// started session brings, a screen, and the session host. The core paces itself in real time,
// so tests step the world while real time passes (player.Linger, player.WaitUntil).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "emulation/session/CorvaneManager.h"
#include "emulation/session/TolvoMarquel.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Device.h"
#include "engine/ui/Image.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "framework/SceneController.h"
#include "framework/StringFormat.h"
#include "input/ActiveController.h"
#include "input/GameInputController.h"
#include "input/InputSeams.h"
#include "input/InputTypes.h"
#include "input/TouchControlManager.h"
#include "platform/morvath/morvath_api.h"
#include "saves/GameSave.h"
#include "scenes/FrameworkManagers.h"
#include "scenes/SessionManagers.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/player/PlayerDriver.h"
#include "tests/support/scenes/FixtureScenes.h"

namespace sessiontest {

// What the session's emulator was asked, from whichever thread asked.
struct Probe {
    std::atomic<int> updatesInFlight{0};
    std::atomic<int> updates{0};
    std::atomic<int64_t> firstUpdateTicks{0};
    std::atomic<bool> shutDown{false};
    std::atomic<bool> steppedAroundShutdown{false};
    std::atomic<bool> throwInUpdate{false};
    // Main thread only.
    std::vector<bool> soundContext;
    std::vector<bool> sound;
    int backgrounds = 0, foregrounds = 0, pauses = 0, resumes = 0;
    std::vector<bool> sixButtons;
    std::vector<PadArray> inputs;  // player 1's array of each hand-over
    // Online lockstep calls of the emulation thread, in order: "state", "p1:<first byte>".
    std::mutex lockstepMutex;
    std::vector<std::string> lockstep;
    std::vector<std::string> Lockstep() {
        std::lock_guard lock(lockstepMutex);
        return lockstep;
    }
};

// The real bridge, recording what the session asks of it.
class RecordingMarquel : public TolvoMarquel {
public:
    explicit RecordingMarquel(std::shared_ptr<Probe> p) : probe(std::move(p)) {}
    void Update() override {
        if (probe->shutDown) probe->steppedAroundShutdown = true;
        ++probe->updatesInFlight;
        int64_t none = 0;
        probe->firstUpdateTicks.compare_exchange_strong(none, SessionClockTicks());
        if (probe->throwInUpdate) {
            --probe->updatesInFlight;
            throw std::runtime_error("core step failed");
        }
        TolvoMarquel::Update();
        ++probe->updates;
        --probe->updatesInFlight;
    }
    void Destroyed() override {
        if (probe->updatesInFlight > 0) probe->steppedAroundShutdown = true;
        probe->shutDown = true;
        TolvoMarquel::Destroyed();
    }
    void UpdateSoundContext(bool focus) override {
        probe->soundContext.push_back(focus);
        TolvoMarquel::UpdateSoundContext(focus);
    }
    void EnableSound(bool enable) override {
        probe->sound.push_back(enable);
        TolvoMarquel::EnableSound(enable);
    }
    void OnEnterBackGround() override {
        ++probe->backgrounds;
        TolvoMarquel::OnEnterBackGround();
    }
    void OnEnterForeGround() override {
        ++probe->foregrounds;
        TolvoMarquel::OnEnterForeGround();
    }
    void OnPause() override {
        ++probe->pauses;
        TolvoMarquel::OnPause();
    }
    void OnResume() override {
        ++probe->resumes;
        TolvoMarquel::OnResume();
    }
    using TolvoMarquel::UpdateInput;
    void UpdateInput(const uint8_t* player1, const uint8_t* player2) override {
        PadArray pad{};
        if (player1) std::copy(player1, player1 + pad.size(), pad.begin());
        probe->inputs.push_back(pad);
        TolvoMarquel::UpdateInput(player1, player2);
    }
    bool SetGameState(const std::vector<uint8_t>& state, bool decompress) override {
        {
            std::lock_guard lock(probe->lockstepMutex);
            probe->lockstep.push_back("state");
        }
        return TolvoMarquel::SetGameState(state, decompress);
    }
    void UpdateInputP1(std::span<const uint8_t> key) override {
        {
            std::lock_guard lock(probe->lockstepMutex);
            probe->lockstep.push_back("p1:" + std::to_string(key.empty() ? -1 : key[0]));
        }
        TolvoMarquel::UpdateInputP1(key);
    }
    void EnableSixButtonControll(bool enable) override {
        probe->sixButtons.push_back(enable);
        TolvoMarquel::EnableSixButtonControll(enable);
    }

    std::shared_ptr<Probe> probe;
};

inline constexpr const char* kHostScene = "SessionHost";
inline constexpr const char* kMainMenuScene = "MainMenu";

// The host's own scene: the managers, a screen (the current scene), the host with its image.
struct HostSceneOptions {
    bool useCorvaneThread = true;
};
inline HostSceneOptions g_hostScene;

inline void BuildHostScene(engine::Scene&) {
    scenes::BuildSessionManagers();
    auto* screen = scenes::BuildScreenCanvas<vh::test::FixtureScreen>();
    auto* imageObj = engine::GameObject::Create("Screen", screen->gameObject());
    auto* image = imageObj->AddComponent<engine::RawImage>();
    auto* host = engine::GameObject::Create("Corvane")->AddComponent<CorvaneManager>();
    host->useCorvaneThread = g_hostScene.useCorvaneThread;
    host->mainTexture = image;
}

class SessionTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ResetStatics();
        GameConfigs::LoadConfig();
        SelectTitle(1);
        probe = std::make_shared<Probe>();
        CorvaneManager::emulatorFactory = [p = probe] {
            return std::make_unique<RecordingMarquel>(p);
        };
        engine::Scenes::Register(kHostScene, &BuildHostScene);
        engine::Scenes::Register(kMainMenuScene, &vh::test::BuildFrameworkFixtureNextScene);
        g_hostScene = {};
    }
    void TearDown() override {
        world_.reset();  // the session ends: the thread is joined, the core shut down
        CorvaneManager::emulatorFactory = nullptr;
        ResetStatics();
        WorldTest::TearDown();
    }
    static void ResetStatics() {
        engine::InputSystem::ResetForTesting();
        GameInputController::ResetForTesting();
        TouchControlManager::ResetForTesting();
        ActiveController::ResetForTesting();
        InputHooks::Reset();
        MyLocalizationManager::ResetForTesting();
        GameConfigs::ResetForTesting();
        GameSave::ResetForTesting();
    }
    // Title n (1..3), as the game chooser selects it.
    static void SelectTitle(int n) {
        GameConfigs::SetIndexGame(n - 1);
        GameConfigs::selectedRomName = StringFormat(GameConfigs::kChosenRomTemplate, n);
    }

    // Loads the host's scene (a new session) in single play and runs its first frames.
    CorvaneManager* StartSession(bool useCorvaneThread = true) {
        g_hostScene.useCorvaneThread = useCorvaneThread;
        if (auto* gm = GameManager::instance()) gm->SetModePlay(PlayingMode::Single);
        world().LoadSceneNow(kHostScene);
        Step(2);  // the host starts; the screen registers one frame after the load
        return host();
    }
    CorvaneManager* host() { return engine::FindObjectOfType<CorvaneManager>(); }
    GameManager* gm() { return GameManager::instance(); }
    BaseGameScene* currentScene() { return player.Screen(); }

    // Frames the core has run since its ROM started.
    uint32_t CoreFrame() {
        return static_cast<uint32_t>(host()->GetValueAtAddress(MORVATH_RAM_FRAME, false, false));
    }
    static uint64_t Hash(const std::vector<uint8_t>& v) {
        uint64_t h = 1469598103934665603ull;
        for (uint8_t b : v) h = (h ^ b) * 1099511628211ull;
        return h;
    }
    // The frame the host copied last.
    uint64_t Shown() { return Hash(host()->GetRawImgData()); }

    std::shared_ptr<Probe> probe;
    // The core paces itself in real time: frames are stepped while real time passes.
    vh::test::PlayerDriver player{vh::test::PlayerDriver::kCorePace};
};

}  // namespace sessiontest
