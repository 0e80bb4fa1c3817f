/*
 * Runs an emulator core as a scene component. Awake creates the core and may start a thread for
 * it, Start loads the ROM and an optional saved state, and setting the session state to Playing
 * lets frames run. One thread body serves solo and local play, the other waits for the frames an
 * online hub releases, and without a thread the frame loop steps the core itself. The frame loop
 * also draws the picture, plays rewinds and reports failures. The thread and the loop coordinate
 * through the session state and the rewind flag, and the thread must be joined before the core is
 * destroyed.
 */
#include "emulation/session/CorvaneManager.h"

#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"

#include <pthread.h>
#include <sched.h>

#include <charconv>
#include <chrono>
#include <exception>
#include <iterator>
#include <memory>

#include "emulation/session/ISessionScene.h"
#include "emulation/session/TolvoMarquel.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/CorvaneDebug.h"
#include "framework/DialogConfirmation.h"
#include "framework/EventManager.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/Installed.h"
#include "framework/MyLocalizationManager.h"
#include "framework/SceneController.h"
#include "framework/StringFormat.h"
#include "input/GameInputController.h"
#include "multiplayer/MultiplayerManager.h"
#include "saves/GameSave.h"
#include "toolkit/SaveManager.h"

namespace {

// Where a pass has nothing to step: long enough not to spin, short enough not to be noticed.
constexpr auto kIdlePass = std::chrono::milliseconds(1);
// The machine's sound waits this long between the core and the mix (two core frames and a
// bit, as both hand over one frame's worth at a time), in a buffer of kSoundCapacity.
constexpr double kSoundLatency = 0.04;
constexpr double kSoundCapacity = 0.5;
constexpr auto kOnlineWait =
    std::chrono::milliseconds(CorvaneUpdateMultiPlayer::DELTA_MICRO / 1000);  // 16 ms

// Takes a thread that is already running, so its first passes may still use the default priority.
// pthread_setschedparam returns its error code directly, hence the comparison with 0.
void RaiseToHighestPriority(std::thread& thread) {
    sched_param param{};
    param.sched_priority = sched_get_priority_max(SCHED_RR);
    // Best effort: without the right to real-time scheduling the thread keeps the default.
    if (pthread_setschedparam(thread.native_handle(), SCHED_RR, &param) != 0)
        CorvaneDebug::Log("CORVANE", "the emulation thread keeps the default priority");
}

// The whole text must be hexadecimal digits: "FF10" gives 65296, while "0xFF" stops at the x and
// is refused. Empty text and values above 32 bits are refused as well.
std::optional<uint32_t> ParseHex(const std::string& text) {
    uint32_t v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

std::string Text(const char* key) {
    return MyLocalizationManager::LoadKey(key);
}

}  // namespace

// Counts in units of 100 ns, so one second is 10,000,000 ticks. The steady clock does not follow
// changes of the wall clock, and its start is arbitrary, so use differences between two readings.
int64_t SessionClockTicks() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 100;
}

// ---- the emulation thread's bodies

CorvaneUpdateSingle::CorvaneUpdateSingle(CorvaneManager& host, Emulator& emu)
    : corvaneManager(&host), emulator(&emu) {}

// Thread body for play without a hub. Nothing may be thrown out of it, because an exception
// leaving a std::thread's function terminates the process.
void CorvaneUpdateSingle::Update() {
    startTime = SessionClockTicks();
    try {
        while (!threadShouldStop.load()) {
            // Read once per pass, so both comparisons below judge the same state even if the frame
            // loop changes it meanwhile.
            const ConsoleState s = corvaneManager->State();
            if ((s != ConsoleState::Playing && s != ConsoleState::Pausing) ||
                corvaneManager->isPlayingRewindVideo.load()) {
                // During a rewind the frame loop drives the core from Update, so this thread keeps
                // its own steps back until the flag drops.
                std::this_thread::sleep_for(kIdlePass);
                continue;
            }
            // False until the start delay is over, then true for the rest of the thread's life.
            if (isFirstSleep) {
                // The core paces itself, also while paused.
                emulator->Update();
                continue;
            }
            // The delay counts from the thread's start, not from the moment the session becomes
            // Playing. If loading took longer than the delay, the first pass after it ends the
            // wait and the next pass steps the core.
            if (SessionClockTicks() - startTime.load() > kStartDelayTicks) {
                isFirstSleep = true;
                firstStepTime = SessionClockTicks();
            } else {
                std::this_thread::sleep_for(kIdlePass);
            }
        }
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("emulation thread ended: ") + e.what());
    } catch (...) {
        engine::Log::Error("emulation thread ended by an unknown exception");
    }
    // Reached after a requested stop and after an exception alike. CorvaneManager::Update tells
    // them apart by shuttingDown_, which OnDestroy sets before it asks the thread to stop.
    corvaneManager->SetState(ConsoleState::Shutdowning);
}

CorvaneUpdateMultiPlayer::CorvaneUpdateMultiPlayer(CorvaneManager& host, MultiplayerManager& hub,
                                                   Emulator& emu)
    : corvaneManager(&host), multiplayerManager(&hub), emulator(&emu) {}

// Measures how many frames are buffered from the current one on and leaves the decision to the
// overload below.
int CorvaneUpdateMultiPlayer::calculateSleepTimeMicro() {
    return calculateSleepTimeMicro(multiplayerManager->countBuffer(emulatorCycles));
}

// Turns the number of buffered frames into the time budget of the next frame. Speeding up starts
// at BUFFER_TO_START_SPEEDUP and ends at BUFFER_TO_END_SPEEDUP; between the two the current pace
// holds, so small changes of the backlog do not switch it back and forth.
int CorvaneUpdateMultiPlayer::calculateSleepTimeMicro(int count) {
    auto recompute = [&] {
        speedupAtBuffer = count;
        isSpeedupOn = true;
        // The cut grows with the backlog: half of SPEEDUP_FRAME would take half of DELTA_MICRO,
        // and a full SPEEDUP_FRAME would leave no time at all, which is why MAX_SPEEDUP_MICRO
        // limits it.
        speedupTime = std::min(count * DELTA_MICRO / SPEEDUP_FRAME, MAX_SPEEDUP_MICRO);
        return DELTA_MICRO - speedupTime;
    };
    if (isSpeedupOn) {
        // While speeding up, the pace rises but does not ease off step by step. If it was set at 8
        // frames, a backlog of 10 recomputes it, and a drop to 9 keeps the pace of 10 as long as 9
        // is above the end threshold.
        if (count > speedupAtBuffer) return recompute();
        if (count <= BUFFER_TO_END_SPEEDUP) {
            speedupTime = 0;
            isSpeedupOn = false;
        }
        return DELTA_MICRO - speedupTime;
    }
    if (count < BUFFER_TO_START_SPEEDUP) return DELTA_MICRO - speedupTime;
    return recompute();
}

// Thread body for online play. A turn first answers state requests, then lets the hub work, then
// runs at most one frame, and only if the hub has released it.
void CorvaneUpdateMultiPlayer::Update() {
    MultiplayerManager& hub = *multiplayerManager;
    int64_t last = SessionClockTicks();
    try {
        while (!threadShouldStop.load()) {
            // The exchange reads and clears the request in one step, so a request raised at the
            // same moment is not lost. When an upload and a reset are both waiting, the upload
            // goes first and the reset is taken in a later turn.
            if (hub.needBackupState.exchange(false)) {
                hub.sendUploadState(emulator->GetGameState(true), emulatorCycles);
            } else if (auto reset = hub.TakeResetRequest()) {
                emulatorCycles = reset->frame;
                // A reset may come without a state; then the core keeps its memory and just the
                // frame number and the pads change.
                if (reset->state && !reset->state->empty())
                    emulator->SetGameState(*reset->state, true);
                // Both machines go on from the same pads: none pressed until a step names
                // them (the pads are not part of the state).
                const PadArray none{};
                emulator->UpdateInputP1(none);
                emulator->UpdateInputP2(none);
                // Play goes on with the frame after the reset's: a reset to frame 120 makes 121
                // the next one asked for.
                emulatorCycles += 1;
            }
            // Checked after the requests above, so uploads and resets are also served while the
            // session is not Playing.
            if (corvaneManager->State() != ConsoleState::Playing) {
                std::this_thread::sleep_for(kOnlineWait);
                last = SessionClockTicks();
                continue;
            }
            hub.CorvaneUpdate();
            // A START came in this turn: its state is loaded before any further frame runs.
            if (hub.needResetState()) continue;
            auto frame = hub.getAvailableFrame(emulatorCycles);
            if (!frame) {
                std::this_thread::sleep_for(kOnlineWait);
                // Restarts the measurement after the wait. Otherwise the time spent waiting for
                // the other side would count as elapsed and use up the next frame's budget.
                last = SessionClockTicks();
                continue;
            }
            // A pad without input in this frame is not handed over at all, rather than handed over
            // as released.
            if (frame->input1) emulator->UpdateInputP1(*frame->input1);
            if (frame->input2) emulator->UpdateInputP2(*frame->input2);
            const int budget = calculateSleepTimeMicro();
            // Covers this turn's work since the last step ended. With a budget of 16000
            // microseconds and 300 already used, the core gets 15700; an overrun gives it 0, not a
            // negative time.
            const int64_t elapsed = (SessionClockTicks() - last) / TICK_PER_MICROSECONDS;
            const int64_t left = budget - elapsed;
            emulator->UpdateInMicro(left > 0 ? static_cast<int>(left) : 0);
            last = SessionClockTicks();
            // Advances only after the frame has run. The turns that leave early ask for the same
            // frame number again, so no frame is skipped.
            ++emulatorCycles;
        }
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("online emulation thread ended: ") + e.what());
    } catch (...) {
        engine::Log::Error("online emulation thread ended by an unknown exception");
    }
    corvaneManager->SetState(ConsoleState::Shutdowning);
}

// ---- the host

bool CorvaneManager::IsInMultiplayerMode() const {
    // Goes by the chosen mode and includes local play. RunsLockstep is the narrower test, for a
    // session that is really driven by the hub.
    auto* gm = gameManager.get();
    if (!gm) return false;
    const PlayingMode m = gm->ModePlay();
    return m == PlayingMode::Multiplayer_Online || m == PlayingMode::Multiplayer_Local;
}

SaveManager* CorvaneManager::saveManager() const {
    return SaveManager::instance();
}

// The core has to exist before the thread starts and before Start loads the ROM. The thread may
// start this early because neither body steps frames in the Initing state.
void CorvaneManager::Awake() {
    SetState(ConsoleState::Initing);
    gameManager = engine::Ref<GameManager>(GameManager::instance());
    Installed<IStateWriter>::Set(this, this);

    // A factory may supply a different core. The casts to TolvoMarquel below then fail, and the
    // sound stream and the save path are left out.
    emulator = emulatorFactory ? emulatorFactory() : std::make_unique<TolvoMarquel>();
    emulator->Init();
    if (dynamic_cast<TolvoMarquel*>(emulator.get())) {
        // The machine's sound joins the engine mix (and so the desktop's audio device). The
        // core makes it on the emulation thread's clock, the mix takes it on the frame loop's:
        // a clocked stream between them evens out the difference (and the frames' jitter).
        auto* sound = gameObject()->AddComponent<engine::AudioSource>();
        auto machine = std::make_shared<engine::AudioStream>(engine::Audio::kSampleRate, 1,
                                                             kSoundCapacity, kSoundLatency);
        // The closure shares ownership of the stream, which therefore lives as long as the feed
        // does. Each call first empties the core's sound into the stream: 2500 waiting samples are
        // read as 1024, 1024 and 452, and the short read ends the loop without another call.
        sound->feed = [machine](float* mono, size_t frames) {
            float chunk[1024];
            size_t got = 0;
            while ((got = TolvoMarquel::ReadSound(chunk, std::size(chunk))) > 0) {
                machine->Write(chunk, got);
                if (got < std::size(chunk)) break;
            }
            machine->PullClocked(mono, frames);
            return frames;  // silence where the machine had nothing
        };
    }
    if (auto* store = GameSave::Instance())
        if (auto* marquel = dynamic_cast<TolvoMarquel*>(emulator.get()))
            marquel->EmulatorSetBramSavePath(store->GetBramSlotPath());

    // Without the thread, Update steps the core at most once per frame, so this rate also limits
    // how often the core runs.
    WRAPPER_TARGET_FPS = useCorvaneThread ? 60 : 65;
    SetFPS(WRAPPER_TARGET_FPS);
    if (useCorvaneThread) StartEmulationThread();

    if (auto* input = GameInputController::instance()) {
        input->SetEnabled(true);
        // Holds a Ref instead of a bare this, so a call arriving after the manager is gone does
        // nothing.
        input->SetCBInputHasChange([self = engine::Ref<CorvaneManager>(this)] {
            if (self) self->CBInputHasChange();
        });
        input->SetCorvaneManager(this);
    }
    if (auto* saves = saveManager()) saves->corvaneManager = engine::Ref<CorvaneManager>(this);
}

// Picks the thread body once for the whole session. Online mode without a hub falls back to the
// solo body, and RunsLockstep then answers false.
void CorvaneManager::StartEmulationThread() {
    auto* gm = gameManager.get();
    MultiplayerManager* hub = MultiplayerManager::Instance();
    if (gm && gm->ModePlay() == PlayingMode::Multiplayer_Online) {
        if (hub) {
            updater = std::make_unique<CorvaneUpdateMultiPlayer>(*this, *hub, *emulator);
            if (auto* six = dynamic_cast<ISixButtonControll*>(emulator.get()))
                six->EnableSixButtonControll(true);
            hub->sendReady();
        } else {
            engine::Log::Error("online play without a session hub: the frames run alone");
        }
    }
    if (!updater) updater = std::make_unique<CorvaneUpdateSingle>(*this, *emulator);
    // The thread uses a plain pointer to the updater, so the updater must stay in place until
    // StopEmulationThread has joined.
    CorvaneUpdater* body = updater.get();
    corvaneThread = std::thread([body] { body->Update(); });
    RaiseToHighestPriority(corvaneThread);
}

// The flag is looked at between passes, so the join waits for the current step to finish. Calling
// this twice, or when no thread was started, has no effect.
void CorvaneManager::StopEmulationThread() {
    if (updater) updater->threadShouldStop = true;
    if (corvaneThread.joinable()) corvaneThread.join();
}

void CorvaneManager::Start() {
    auto* gm = gameManager.get();
    const std::string rom = GameConfigs::selectedRomName;
    auto bytes = engine::Resources::LoadBytes(rom);
    // On failure the session stays in Initing, so the thread keeps idling and Update draws nothing
    // while the dialog is up.
    if (!bytes || !emulator->StartGame(*bytes, static_cast<int>(bytes->size()))) {
        engine::Log::Error("the ROM '" + rom + "' did not start");
        ReportFailure(Failure::Rom);
        return;
    }
    emulator->EnableSound(gm && gm->SOUND_ENABLE());

    bool stateFailed = false;
    if (auto* store = GameSave::Instance(); store && !store->CurFilePath().empty()) {
        const std::string path = store->CurFilePath();
        // Cleared before the load, so the state is used for one start only; a file that fails to
        // load is not tried again by the next session.
        store->SetCurFilePath("");
        stateFailed = !LoadGame(path);
    }
    if (!IsInMultiplayerMode())
        if (auto* rewind = dynamic_cast<IReWindFeature*>(emulator.get()))
            rewind->SetupGameReWind(GameConfigs::rewindDuration);
    emulator->UpdateSoundContext(true);
    // The first picture is there at once, also when something pauses the session right away.
    CopyFrame();
    if (auto* image = mainTexture.get()) image->texture = emulator->GetCurrentTexture();
    EventManager::TriggerEvent("ChangeFilter");
    if (IsInMultiplayerMode()) emulator->RegisterDelegate();
    // Comes after the loading because this is what lets the thread step frames.
    SetState(ConsoleState::Playing);
    // Must follow the change to Playing, since the dialog pauses the game through PauseGame, which
    // ignores any other state.
    if (stateFailed) ReportFailure(Failure::State);
}

// A rewind takes over the whole frame, an unexpected end of the thread is reported next, and the
// normal drawing comes last.
void CorvaneManager::Update() {
    if (isPlayingRewindVideo.load()) {
        if (auto* rewind = dynamic_cast<IReWindFeature*>(emulator.get())) {
            std::lock_guard lock(lockCorvaneObj);
            // False means that playback has ended. The flag is cleared after the state and the
            // pads are in place, so the emulation thread does not step a core that is still being
            // loaded.
            if (!rewind->RenderFrameRewindBuffer()) {
                rewind->LoadGameReWindState();
                HandLivePadsToCore();
                isPlayingRewindVideo = false;
                ResumeGame();
            }
            return;
        }
        // This core cannot rewind, so the request is dropped and the game goes on.
        isPlayingRewindVideo = false;
        ResumeGame();
    }
    // Shutdowning while the manager is not being destroyed means that the thread ended by itself.
    // reportedStop_ keeps the dialog to one, as this runs every frame.
    if (State() == ConsoleState::Shutdowning && !shuttingDown_ && !reportedStop_) {
        reportedStop_ = true;
        ReportFailure(Failure::Stopped);
        return;
    }
    if (State() != ConsoleState::Playing) return;
    if (!useCorvaneThread) emulator->UpdateSinglePlayer();
    CopyFrame();
    if (auto* fps = txtFPS.get(); fps && fps->gameObject()->activeInHierarchy() && updater)
        fps->text = updater->fpsMessage;
}

void CorvaneManager::CopyFrame() {
    std::lock_guard lock(lockCorvaneObj);
    emulator->Render();
}

// shuttingDown_ goes first so that the thread's last state change is not taken for a failure. The
// core is shut down after the join.
void CorvaneManager::OnDestroy() {
    shuttingDown_ = true;
    // No core step may run once the core is shut down.
    if (useCorvaneThread) StopEmulationThread();
    if (emulator) emulator->Destroyed();
    if (auto* gm = gameManager.get()) gm->SetModePlay(PlayingMode::None);
    // Set after the join, because the thread writes Shutdowning as its last act and would
    // overwrite an earlier Idle.
    SetState(ConsoleState::Idle);
    // The registrations are cleared only if they still point here, so another manager that has
    // registered since keeps its own.
    if (auto* input = GameInputController::instance(); input && input->corvaneManager() == this) {
        input->SetCorvaneManager(nullptr);
        input->SetCBInputHasChange(nullptr);
    }
    if (auto* saves = saveManager(); saves && saves->corvaneManager.get() == this)
        saves->corvaneManager.reset();
}

// Asks which updater is running, not which mode was chosen, so online mode that fell back to the
// solo body counts as not in lockstep.
bool CorvaneManager::RunsLockstep() const {
    return dynamic_cast<CorvaneUpdateMultiPlayer*>(updater.get()) != nullptr;
}

void CorvaneManager::OnApplicationFocus(bool focused) {
    isPaused = !focused;
    if (dynamic_cast<ILocalMultiplayerFeature*>(emulator.get())) return;
    // Online every released frame must run: the match server pauses both machines.
    if (RunsLockstep()) return;
    // Getting the focus back does not wake a session that was paused on purpose: in Pausing the
    // core stays paused until ResumeGame.
    if (isPaused || State() != ConsoleState::Playing)
        emulator->OnPause();
    else
        emulator->OnResume();
}

// ---- operations

void CorvaneManager::PauseGame() {
    if (State() != ConsoleState::Playing) return;
    SetState(ConsoleState::Pausing);
    isPaused = true;
    // Online the thread stops stepping by the session state alone: a core paused under a
    // frame already taken would skip it while the other machine runs it.
    if (!RunsLockstep()) emulator->OnPause();
}

// The state changes only when coming from Pausing, but the sound is set again on every call, which
// also picks up a changed sound setting.
void CorvaneManager::ResumeGame() {
    if (State() == ConsoleState::Pausing) {
        SetState(ConsoleState::Playing);
        isPaused = false;
        if (!RunsLockstep()) emulator->OnResume();
    }
    emulator->UpdateSoundContext(true);
    auto* gm = gameManager.get();
    emulator->EnableSound(gm && gm->SOUND_ENABLE());
}

// The callback runs before this returns, and on success it receives a default SaveError.
void CorvaneManager::SaveGame(const std::string& filePath, SaveStateCompleted callback) {
    SaveError error;
    if (!emulator->SaveGame(filePath))
        error = {GameSave::kNotWritten, "the core did not write its state to " + filePath};
    if (callback) callback(error);
}

void CorvaneManager::WriteState(const std::string& path, SaveStateCompleted done) {
    SaveGame(path, std::move(done));
}

// After a successful load the core gets the buttons as they are held now. A failed load leaves the
// pads alone.
bool CorvaneManager::LoadGame(const std::string& filePath) {
    if (!emulator->LoadGame(filePath, 0)) return false;
    HandLivePadsToCore();
    return true;
}

// Just raises the flag: the solo thread stops stepping at its next pass, and the next Update
// starts the playback.
void CorvaneManager::PlayReWindVideo() {
    isPlayingRewindVideo = true;
}

// Online the pads come with the released frames, so live input must not reach the core directly.
// Without an input controller both pads are handed over as unpressed.
void CorvaneManager::HandLivePadsToCore() {
    auto* gm = gameManager.get();
    if (gm && gm->ModePlay() == PlayingMode::Multiplayer_Online) return;
    if (auto* input = GameInputController::instance()) {
        emulator->UpdateInput(*input);
        return;
    }
    const PadArray none{};
    emulator->UpdateInput(none.data(), none.data());
}

// In solo and local play the change goes straight to the core. Otherwise the first player's keys
// go to the hub and reach the core later, as part of a released frame.
void CorvaneManager::CBInputHasChange() {
    auto* input = GameInputController::instance();
    if (!input) return;
    auto* gm = gameManager.get();
    const PlayingMode mode = gm ? gm->ModePlay() : PlayingMode::None;
    if (mode == PlayingMode::Single || mode == PlayingMode::Multiplayer_Local) {
        emulator->UpdateInput(*input);
        return;
    }
    // The player's own layout applies to what goes out: the cores step every button they get.
    PadArray pads = input->PlayerKeys()[0];
    // Works on a copy, so the controller's own keys keep X, Y and Z.
    if (buttonLayout_ != 6)
        for (BUTTON b : {BUTTON::BTN_X, BUTTON::BTN_Y, BUTTON::BTN_Z})
            pads[static_cast<int>(b)] = 0;
    if (auto* hub = MultiplayerManager::Instance()) hub->sendInput(pads);
}

// The choice is stored before the lockstep test because CBInputHasChange needs it online to mask
// what is sent.
void CorvaneManager::SetButtonLayout(int buttonLayout) {
    buttonLayout_ = buttonLayout;
    // Online both machines must mask alike whatever each player chose: they keep six buttons.
    if (RunsLockstep()) return;
    if (auto* six = dynamic_cast<ISixButtonControll*>(emulator.get()))
        six->EnableSixButtonControll(buttonLayout == 6);
}

void CorvaneManager::SendQuitMessage() {
    if (auto* lan = dynamic_cast<ILocalMultiplayerFeature*>(emulator.get())) lan->SendQuitMessage();
}

void CorvaneManager::ClientReconnect() {
    if (auto* lan = dynamic_cast<ILocalMultiplayerFeature*>(emulator.get())) lan->ClientReconnect();
}

void CorvaneManager::OnEnterBackGround() {
    emulator->OnEnterBackGround();
    emulator->UpdateSoundContext(false);
}

void CorvaneManager::OnEnterForeGround() {
    emulator->OnEnterForeGround();
    emulator->UpdateSoundContext(true);
}

const std::vector<uint8_t>& CorvaneManager::GetRawImgData() {
    return emulator->GetFrameBuffer();
}

int CorvaneManager::GetValueAtAddress(uint32_t address, bool isShort, bool isDecimal) {
    return emulator->GetValueAt(address, isShort, isDecimal);
}

void CorvaneManager::SetValueAtAddress(uint32_t address, uint32_t value, bool isShort) {
    emulator->WriteValueAt(address, value, isShort);
}

int CorvaneManager::GetByteAtAddress(uint32_t address) {
    return emulator->GetByteAt(address);
}

void CorvaneManager::SetByteAtAddress(uint32_t address, uint32_t value) {
    emulator->WriteByteAt(address, value);
}

// Returns 0 when no game is running, when the configuration does not name exactly one address, or
// when the read throws, so a 0 may also mean that no score is available.
int CorvaneManager::GetLocalMarquelHighScore() {
    const ConsoleState s = State();
    if (s != ConsoleState::Playing && s != ConsoleState::Pausing) return 0;
    if (GameConfigs::hiScoreAddress.size() != 1) return 0;
    try {
        return emulator->GetValueAt(GameConfigs::hiScoreAddress[0], GameConfigs::isShort,
                                    GameConfigs::isDecimal);
    } catch (...) {
        return 0;
    }
}

void CorvaneManager::SetInputControllerStatus(bool status) {
    if (auto* input = GameInputController::instance()) input->SetEnabled(status);
}

void CorvaneManager::SetFPS(int fps) {
    if (auto* world = engine::World::Current()) world->SetTargetFrameRate(fps);
}

// Reads the hexadecimal digits as decimal ones: 0x1234 becomes 1234. A digit above 9 makes the
// whole result 0, as in 0x1A. The unsigned type shifts in zeros, so the loop also ends for
// negative input.
int CorvaneManager::convertHexValue(int demical) {
    int result = 0;
    int scale = 1;
    for (unsigned v = static_cast<unsigned>(demical); v != 0; v >>= 4) {
        const unsigned digit = v & 0xF;
        if (digit > 9) return 0;
        result += static_cast<int>(digit) * scale;
        scale *= 10;
    }
    return result;
}

// Turns off the sound context alone; the session state stays as it is, and the matching End call
// turns the context on again.
void CorvaneManager::AudioSessionInterruptionBegan(const std::string&) {
    emulator->UpdateSoundContext(false);
}

void CorvaneManager::AudioSessionInterruptionEnd(const std::string&) {
    emulator->UpdateSoundContext(true);
}

// All parts are parsed before anything is written, so a refused cheat leaves the ROM unchanged.
// The value needs at least four characters, and those after the fourth are ignored.
void CorvaneManager::ApplyQuickCheat(const std::string& addressString,
                                     const std::string& valueString,
                                     const std::string& description) {
    auto address = ParseHex(addressString);
    auto a = valueString.size() >= 4 ? ParseHex(valueString.substr(0, 2)) : std::nullopt;
    auto b = valueString.size() >= 4 ? ParseHex(valueString.substr(2, 2)) : std::nullopt;
    if (!address || !a || !b) {
        engine::Log::Error("CHEAT REFUSED: " + description + " | " + addressString + " | " +
                           valueString);
        return;
    }
    // The two bytes go in swapped: for the value "1234", the address receives 0x34 and the one
    // after it 0x12.
    emulator->WriteRomAt(*address, static_cast<uint8_t>(*b));
    emulator->WriteRomAt(*address + 1, static_cast<uint8_t>(*a));
    engine::Log::Info("CHEAT APPLIED: " + description + " | " + addressString + " | " +
                      valueString);
}

// The work happens later, through Invoke. Restored entries are erased, so a second call for the
// same address finds nothing to do; the following byte is restored only if the first had an entry.
void CorvaneManager::RevertROMValue(const std::string& description, uint32_t address, uint32_t) {
    Invoke(
        [this, description, address] {
            auto first = revertList.find(address);
            if (first == revertList.end()) return;
            emulator->WriteRomAt(address, first->second);
            revertList.erase(first);
            if (auto second = revertList.find(address + 1); second != revertList.end()) {
                emulator->WriteRomAt(address + 1, second->second);
                revertList.erase(second);
            }
            engine::Log::Info("CHEAT REVERTED: " + description);
        },
        30.0);
}

// ---- failures the player is told about

void CorvaneManager::ReportFailure(Failure failure) {
    // Run as a coroutine because the dialog may not open at the first try, and waiting here would
    // block the frame loop.
    StartCoroutine([this, failure]() { return ShowFailure(failure); });
}

engine::Routine CorvaneManager::ShowFailure(Failure failure) {
    const char* content = failure == Failure::Rom     ? "_DIALOG_CONTENT_ROM_FAILED"
                          : failure == Failure::State ? "_DIALOG_CONTENT_STATE_FAILED"
                                                      : "_DIALOG_CONTENT_GAME_STOPPED";
    const std::string title = Text("_DIALOG_TITLE_GAME_ERROR");
    const std::string text = Text(content);
    // The player may confirm after this manager is gone, so the callback checks a Ref before using
    // it.
    engine::Ref<CorvaneManager> self(this);
    TextAction onConfirm;
    if (failure == Failure::State) {
        // The freshly started game goes on, with the touch controls back.
        onConfirm = [self](const std::string&) {
            auto* gm = GameManager::instance();
            if (auto* scene = gm ? dynamic_cast<ISessionScene*>(gm->PlayGameScene()) : nullptr)
                scene->ResumeGame("");
            else if (self)
                self->ResumeGame();
        };
    } else {
        onConfirm = [](const std::string&) {
            if (auto* scenes = SceneController::instance()) scenes->ChangeScene("MainMenu");
        };
    }
    // The opener refuses until the scene has registered (one frame after its load).
    DialogConfirmation* dialog = nullptr;
    // Tries again every half second until the dialog opens, and gives up if the game manager
    // disappears.
    for (;;) {
        auto* gm = GameManager::instance();
        if (!gm) co_return;
        dialog = gm->CreateConfirmationDialog("", title, text, onConfirm,
                                              static_cast<int>(engine::TextAnchor::MiddleCenter));
        if (dialog) break;
        co_await engine::Seconds(0.5);
    }
    // Pauses once the dialog is really open, so the game is not stopped with nothing on screen to
    // resume it. The other failures need no pause, as their session is not Playing.
    if (failure == Failure::State) PauseGame();
}
