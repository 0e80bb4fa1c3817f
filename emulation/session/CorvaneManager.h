#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "emulation/session/Emulator.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "input/InputSeams.h"
#include "saves/SaveSeams.h"
#include "toolkit/SaveManager.h"

class GameManager;
class MultiplayerManager;
namespace engine {
class RawImage;
class Text;
}  // namespace engine

// State of a play session.
enum class ConsoleState : int32_t {
    Idle = 0,
    Initing = 1,
    Playing = 2,
    Pausing = 3,
    Shutdowning = 4,
};

// The host of one play session, a component of the "Game" scene. When it wakes it creates the
// emulator and starts the emulation thread; when it starts it loads the chosen ROM (and the
// state handed over by the save-slot store). Each display frame it copies the core's frame into
// the screen texture under its lock, or plays one frame of a rewind back. It hands pad changes
// to the core (or to the match server online), pauses and resumes the core, saves and loads
// states, and when it is destroyed stops and joins the thread before the core shuts down.
//
// Threads: every operation runs on the main thread; the emulation thread runs the updater's
// body. The session state, the rewind flag and the stop flag are atomics; lockCorvaneObj is
// taken by the main thread only (the core accepts main-thread calls while a step runs).
class CorvaneManager : public engine::Component,
                       public ISessionHost,
                       public IStateWriter,
                       public ISaveManagerHost {
public:
    // Body of the emulation thread.
    class CorvaneUpdater {
    public:
        virtual ~CorvaneUpdater() = default;
        virtual void Update() = 0;
        std::atomic<bool> threadShouldStop{false};
        // Written by neither body; shown in txtFPS.
        const std::string fpsMessage;
    };

    // ---- scene data
    engine::Ref<engine::RawImage> mainTexture;
    engine::Ref<engine::Text> txtFPS;
    // The core runs on the emulation thread (else one step per display frame on the main one).
    bool useCorvaneThread = true;

    // ---- session
    std::unique_ptr<Emulator> emulator;
    int WRAPPER_TARGET_FPS = 60;
    std::mutex lockCorvaneObj;
    std::thread corvaneThread;
    std::unique_ptr<CorvaneUpdater> updater;
    // The inverse of the application's focus, recorded on every change.
    bool isPaused = false;
    engine::Ref<GameManager> gameManager;
    std::atomic<bool> isPlayingRewindVideo{false};
    // Unpatched ROM bytes of temporary patches.
    std::map<uint32_t, uint8_t> revertList;

    // Makes the emulator the session creates; TolvoMarquel when unset (tests wrap it).
    static inline std::function<std::unique_ptr<Emulator>()> emulatorFactory;

    ConsoleState State() const { return state_.load(); }
    void SetState(ConsoleState s) { state_.store(s); }
    bool IsPauseGame() override { return State() == ConsoleState::Pausing; }
    bool IsInMultiplayerMode() const;
    // The toolkit's earlier save manager, or null.
    SaveManager* saveManager() const;

    // From Playing only: Pausing, and the core freezes (writing backup RAM).
    void PauseGame();
    // From Pausing: Playing and the core resumes. In every state the sound context goes on and
    // the sound follows the setting.
    void ResumeGame();
    // The core writes its state to the file at once; its answer goes to the callback.
    void SaveGame(const std::string& filePath, SaveStateCompleted callback) override;
    // The save-slot store's writer: SaveGame.
    void WriteState(const std::string& path, SaveStateCompleted done) override;
    // The core loads the state file (crc 0); false when it refused it and the game went on.
    bool LoadGame(const std::string& filePath);
    // The rewind plays back from the next display frame on.
    void PlayReWindVideo();
    // Player 1's pad changed: to the core (single and local play) or to the match server, there
    // without the X, Y and Z buttons unless the six-button layout is on.
    void CBInputHasChange();
    // The core masks X, Y and Z unless the layout is 6; online it keeps all six (both machines
    // must step alike) and the mask applies to the pads sent.
    void SetButtonLayout(int buttonLayout) override;
    void SendQuitMessage();
    void ClientReconnect();
    void OnEnterBackGround();
    void OnEnterForeGround();
    // The last frame copied, rows bottom to top: the screen texture's order.
    const std::vector<uint8_t>& GetRawImgData() override;
    int GetValueAtAddress(uint32_t address, bool isShort, bool isDecimal);
    void SetValueAtAddress(uint32_t address, uint32_t value, bool isShort);
    int GetByteAtAddress(uint32_t address);
    void SetByteAtAddress(uint32_t address, uint32_t value);
    // The title's high score while a game runs (Playing or Pausing), else 0.
    int GetLocalMarquelHighScore();
    void SetInputControllerStatus(bool status);
    void SetFPS(int fps);
    int GetCappedFPS() const { return 60; }
    // The digits of a hexadecimal number read as decimal (0x1234 gives 1234); 0 when a digit
    // is A to F.
    static int convertHexValue(int demical);
    void AudioSessionInterruptionBegan(const std::string& empty);
    void AudioSessionInterruptionEnd(const std::string& empty);
    // A ROM patch: the first two hex digits of valueString are byte A, the next two byte B;
    // B goes to the address, A to the next one.
    void ApplyQuickCheat(const std::string& addressString, const std::string& valueString,
                         const std::string& description);
    // Undoes a patch held in revertList after 30 s.
    void RevertROMValue(const std::string& description, uint32_t address, uint32_t value);

    // The frame copy of the per-frame step: the core's frame into the screen texture, under
    // the lock.
    void CopyFrame();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;

private:
    friend class CorvaneUpdateSingle;
    friend class CorvaneUpdateMultiPlayer;

    // The live pad array to the core again (after a state replaced the one it had).
    void HandLivePadsToCore();
    // The emulation thread runs the match server's lockstep frames.
    bool RunsLockstep() const;
    void StartEmulationThread();
    void StopEmulationThread();
    // The player is told; a failed ROM then returns to the main menu, a failed state keeps the
    // freshly started game.
    enum class Failure { Rom, State, Stopped };
    void ReportFailure(Failure failure);
    engine::Routine ShowFailure(Failure failure);

    std::atomic<ConsoleState> state_{ConsoleState::Idle};
    int buttonLayout_ = 6;  // the core's own until a layout is applied
    bool shuttingDown_ = false;
    bool reportedStop_ = false;
};

// Single-player and local-network body: after a start delay of 0.25 s the core steps back to
// back (it paces itself, also while paused). While the session initialises or a rewind plays
// it waits about a millisecond a pass.
class CorvaneUpdateSingle : public CorvaneManager::CorvaneUpdater {
public:
    static constexpr int64_t kStartDelayTicks = 2500000;  // 0.25 s in 100 ns ticks
    CorvaneUpdateSingle(CorvaneManager& host, Emulator& emu);
    void Update() override;

    CorvaneManager* corvaneManager;
    Emulator* emulator;
    bool isFirstSleep = false;
    std::atomic<int64_t> startTime{0};
    // Clock reading (100 ns ticks) of the first core step, 0 before it.
    std::atomic<int64_t> firstStepTime{0};
};

// Online body: steps the match server's lockstep frames, with a catch-up budget when frames
// pile up, and serves the hub's state backup and reset requests. After a START's reset the
// thread goes on at its frame + 1, with both players' pads released; a START taken in a turn
// ends that turn unstepped, so no frame runs on the state it replaces.
class CorvaneUpdateMultiPlayer : public CorvaneManager::CorvaneUpdater {
public:
    static constexpr int TARGET_FPS = 60;
    static constexpr int DELTA_MICRO = 16667;
    static constexpr int BUFFER_TO_START_SPEEDUP = 4;
    static constexpr int BUFFER_TO_END_SPEEDUP = 0;
    static constexpr int SPEEDUP_FRAME = TARGET_FPS * 3;
    static constexpr int MAX_SPEEDUP_MICRO = 15000;
    static constexpr int64_t TICK_PER_MICROSECONDS = 10;

    CorvaneUpdateMultiPlayer(CorvaneManager& host, MultiplayerManager& hub, Emulator& emu);
    void Update() override;
    void onOutOfFrame() {}
    // The frame budget in microseconds for the hub's current backlog.
    int calculateSleepTimeMicro();
    // The same rule for a backlog of `count` frames.
    int calculateSleepTimeMicro(int count);

    CorvaneManager* corvaneManager;
    MultiplayerManager* multiplayerManager;
    Emulator* emulator;
    int emulatorCycles = 0;
    bool isSpeedupOn = false;
    int speedupAtBuffer = 0;
    int speedupTime = 0;
};

// The clock of the session's start delay and online budget: 100 ns ticks of a monotonic clock.
int64_t SessionClockTicks();
