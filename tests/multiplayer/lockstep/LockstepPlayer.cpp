// One player of online play as a program, for the two-process lockstep test: the app's scenes
// headless on the real core, joining the match server's room with the token given (the way
// the room dialogs will), pressing random keys, and on cue pausing, leaving and coming back,
// or retrying after a lost connection. After --frames frames it writes the state hash it
// reached after every frame, keyed by the machine's frame counter, and plays on until killed.
//
//   lockstep_player --server HOST:PORT --token TOKEN --data DIR --out FILE --frames N
//                   [--seed N] [--pause-at F --pause-ms T] [--leave-at F --away-ms T]
//                   [--retry-ms T]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "app/InputWiring.h"
#include "app/OnlineRoomJoin.h"
#include "emulation/play/IPauseMenu.h"
#include "emulation/play/PlayGameScene.h"
#include "emulation/session/CorvaneManager.h"
#include "emulation/session/TolvoMarquel.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Files.h"
#include "framework/GameConfigs.h"
#include "framework/StringFormat.h"
#include "multiplayer/DialogWaitingMult.h"
#include "platform/morvath/morvath_api.h"
#include "scenes/AllScenes.h"

namespace {

// Runs one player without a window. main ticks the world about 60 times a second, and a Driver
// component carried across scenes joins the room, presses keys and acts when the frame count
// reaches its cues. HashingMarquel records a hash after an emulated frame in g_journal, which
// Driver reads through Frames() and saves with WriteJournal. The journal and g_loadedAt are shared
// under g_mutex, because emulation and the world's ticks may be on different threads. The emulator
// factory has to be set before a play scene builds its session.
std::atomic<bool> g_stop{false};

// An empty pauseAt, leaveAt or retrySeconds turns that action off, so the default pause and away
// lengths matter just when their frame is given.
struct Options {
    std::string host, token, data, out;
    int port = 0;
    uint32_t frames = 0, seed = 1;
    std::optional<uint32_t> pauseAt, leaveAt;
    double pauseSeconds = 0.5, awaySeconds = 0.5;
    std::optional<double> retrySeconds;
};

// Frame counter before a frame -> hash of the state after it; the counter of the state loaded
// last.
std::mutex g_mutex;
std::map<uint32_t, uint64_t> g_journal;
// Stays -1 until a state has been loaded, and is written out that way.
int64_t g_loadedAt = -1;

// XORs a byte in, then multiplies, with unsigned wraparound, so the order of bytes counts as well
// as their values. An empty vector gives the start value.
uint64_t Hash(const std::vector<uint8_t>& v) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : v) h = (h ^ b) * 1099511628211ull;
    return h;
}

class HashingMarquel : public TolvoMarquel {
public:
    void UpdateInMicro(int delta) override {
        // Read before the step because the journal is keyed by the counter a frame starts from:
        // going from 150 to 151 stores the hash under 150.
        const auto before = static_cast<uint32_t>(GetValueAt(MORVATH_RAM_FRAME, false, false));
        TolvoMarquel::UpdateInMicro(delta);
        const auto after = static_cast<uint32_t>(GetValueAt(MORVATH_RAM_FRAME, false, false));
        if (after != before + 1) return;  // the core did not step
        auto state = GetGameState(false);
        if (!state) return;
        // Hashed before taking the lock, so the driver's polling waits for no more than the map
        // write.
        const uint64_t h = Hash(*state);
        std::lock_guard lock(g_mutex);
        // Assignment replaces an older entry, so a frame run again after a state load keeps its
        // latest hash.
        g_journal[before] = h;
    }
    bool SetGameState(const std::vector<uint8_t>& state, bool decompress) override {
        const bool ok = TolvoMarquel::SetGameState(state, decompress);
        std::lock_guard lock(g_mutex);
        // The counter is read back from the core after the load, and a failed load leaves the
        // previous value in place.
        if (ok) g_loadedAt = GetValueAt(MORVATH_RAM_FRAME, false, false);
        return ok;
    }
};

// Highest frame run plus one, not the number of entries: a last key of 719 gives 720 even if a
// load skipped frames before it. Loading an older state doesn't lower it.
uint32_t Frames() {
    std::lock_guard lock(g_mutex);
    return g_journal.empty() ? 0 : g_journal.rbegin()->first + 1;
}

// Writes beside the target and renames, so whoever waits for the path to appear finds a whole
// file. A false result makes Driver try again on its next update.
bool WriteJournal(const std::string& path) {
    const std::string tmp = path + ".tmp";
    {
        // The inner block closes the stream, flushing its buffer, before the rename, and holds the
        // lock so that the loaded counter and the entries belong together.
        std::ofstream out(tmp, std::ios::trunc);
        std::lock_guard lock(g_mutex);
        out << "loaded " << g_loadedAt << "\n";
        for (const auto& [frame, hash] : g_journal) out << frame << " " << hash << "\n";
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

// Plays the player's part from scene to scene.
class Driver : public engine::Component {
public:
    Options opts;

    void Start() override {
        rng_.seed(opts.seed);
        keyboard_ = engine::InputSystem::AddKeyboard();
        Join();
    }

    void Update() override {
        const double now = engine::MonotonicSeconds();
        // Looked up again on each update because the play scene comes and goes; null outside play.
        auto* scene = engine::FindObjectOfType<PlayGameScene>();
        const uint32_t frames = Frames();
        if (scene) PressRandomKeys();
        // Compared with >= because several frames can run between two updates: polls of 149 and
        // then 152 still trigger a pause set for 150. The flag keeps it to one pause.
        if (scene && opts.pauseAt && !paused_ && frames >= *opts.pauseAt) {
            paused_ = true;
            scene->OnPauseButtonClicked();
            resumeAt_ = now + opts.pauseSeconds;
        }
        if (scene && resumeAt_ && now >= *resumeAt_) {
            resumeAt_.reset();
            if (auto* menu = dynamic_cast<IPauseMenu*>(scene->dialogPause.get()))
                menu->OnResumeClicked("");
        }
        if (scene && opts.leaveAt && !left_ && frames >= *opts.leaveAt) {
            left_ = true;
            scene->OnQuitMultiplayer("");
            backAt_ = now + opts.awaySeconds;
        }
        // Coming back needs both the away time to pass and the play scene to be gone, so the away
        // time is a minimum.
        if (!scene && backAt_ && now >= *backAt_) {
            backAt_.reset();
            Join();
        }
        auto* waiting = scene ? scene->dialogWaitingMult.get() : nullptr;
        const bool interrupted =
            waiting && waiting->CurrentStateDialog() == DIALOGWAITINSTATE::INTERRUPT;
        // The check for an empty retryAt_ keeps the deadline from moving while the dialog stays
        // up. Unlike pausing and leaving there is no flag, so a later interruption sets a new
        // deadline.
        if (interrupted && opts.retrySeconds && !retryAt_) retryAt_ = now + *opts.retrySeconds;
        if (retryAt_ && now >= *retryAt_) {
            retryAt_.reset();
            // The connection state may have changed during the wait; the deadline is then dropped
            // without a click.
            if (interrupted) waiting->OnRetryClick();
        }
        if (!written_ && frames >= opts.frames) {
            written_ = WriteJournal(opts.out);
            std::printf("lockstep_player: %u frames written\n", frames);
            std::fflush(stdout);
        }
    }

private:
    // Serves the first entry and the return after leaving, with the same token both times.
    void Join() {
        auto* join = engine::GameObject::Create("OnlineRoomJoin")->AddComponent<OnlineRoomJoin>();
        join->lobby = {opts.host, opts.port, opts.token, 0};
    }
    void PressRandomKeys() {
        static const char* keys[] = {"leftArrow", "rightArrow", "upArrow", "downArrow",
                                     "k",         "l",          "j"};
        // Acts on about one update in eight, some 7.5 times a second at 60 updates. Presses and
        // releases are drawn independently of what is held, so several keys can be down together.
        if (rng_() % 8 != 0) return;
        const engine::Key key = engine::KeyFromControlName(keys[rng_() % 7]);
        if (rng_() % 2)
            engine::InputSystem::PressKey(key, keyboard_);
        else
            engine::InputSystem::ReleaseKey(key, keyboard_);
    }

    std::mt19937 rng_;
    engine::Keyboard* keyboard_ = nullptr;
    bool paused_ = false, left_ = false, written_ = false;
    std::optional<double> resumeAt_, backAt_, retryAt_;
};

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--server") {
            // Splits at the last colon: HOST:4000 gives HOST and 4000. A port that isn't a number
            // becomes 0, which the final check rejects.
            const size_t colon = v.rfind(':');
            if (colon == std::string::npos) return false;
            o.host = v.substr(0, colon);
            o.port = std::atoi(v.c_str() + colon + 1);
        } else if (a == "--token") {
            o.token = v;
        } else if (a == "--data") {
            o.data = v;
        } else if (a == "--out") {
            o.out = v;
        } else if (a == "--frames") {
            o.frames = static_cast<uint32_t>(std::stoul(v));
        } else if (a == "--seed") {
            o.seed = static_cast<uint32_t>(std::stoul(v));
        } else if (a == "--pause-at") {
            o.pauseAt = static_cast<uint32_t>(std::stoul(v));
        } else if (a == "--pause-ms") {
            o.pauseSeconds = std::stod(v) / 1000;
        } else if (a == "--leave-at") {
            o.leaveAt = static_cast<uint32_t>(std::stoul(v));
        } else if (a == "--away-ms") {
            o.awaySeconds = std::stod(v) / 1000;
        } else if (a == "--retry-ms") {
            o.retrySeconds = std::stod(v) / 1000;
        } else {
            return false;
        }
    }
    return o.port > 0 && !o.token.empty() && !o.data.empty() && !o.out.empty() && o.frames > 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options opts;
    if (!Parse(argc, argv, opts)) {
        std::fprintf(stderr,
                     "usage: lockstep_player --server HOST:PORT --token T --data DIR "
                     "--out FILE --frames N [...]\n");
        return 2;
    }
    // The handler just sets the flag; the loop sees it at its next check, and main returns
    // normally, destroying the world.
    std::signal(SIGTERM, [](int) { g_stop = true; });
    engine::Files::SetDataPath(opts.data);
    scenes::RegisterAll();
    WireInputHooks();
    GameConfigs::LoadConfig();
    GameConfigs::SetIndexGame(0);
    GameConfigs::selectedRomName = StringFormat(GameConfigs::kChosenRomTemplate, 1);
    CorvaneManager::emulatorFactory = [] { return std::make_unique<HashingMarquel>(); };

    engine::World world;
    if (!world.LoadSceneNow("MainMenu")) return 2;
    auto* driverObj = engine::GameObject::Create("LockstepDriver");
    // Without this the driver would go with the menu scene and could not follow play or rejoin.
    engine::DontDestroyOnLoad(driverObj);
    // Start seeds the generator and joins from opts, so it must not run before this assignment.
    driverObj->AddComponent<Driver>()->opts = opts;

    const auto frame = std::chrono::microseconds(16667);
    auto next = std::chrono::steady_clock::now();
    // Ends a stuck run by itself with exit code 3, apart from 2 for bad arguments or a failed
    // scene load.
    const auto limit = next + std::chrono::minutes(4);
    while (!g_stop.load()) {
        world.Tick();
        next += frame;
        const auto now = std::chrono::steady_clock::now();
        if (now > limit) return 3;
        // Deadlines advance by a fixed amount, so small sleep errors don't add up. A late tick
        // resets the schedule instead of causing a burst: after a 50 ms tick the 33 ms of lag is
        // dropped.
        if (next > now)
            std::this_thread::sleep_until(next);
        else
            next = now;
    }
    return 0;
}
