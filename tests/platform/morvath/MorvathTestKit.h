#pragma once

// Drives libmorvathDX the way the bridge does: loaded at run time, every entry point looked up
// by name. A second, independent machine comes from a copy of the library file under another
// path (the loader then maps it as a separate object with its own statics).

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/Resources.h"
#include "platform/morvath/morvath_api.h"

namespace mvtest {

// clang-format off
#define MORVATH_ENTRY_POINTS(X)           \
    X(InitMorvath)                        \
    X(StartGameMorvath)                   \
    X(UpdateMorvath)                      \
    X(UpdateInMicroMorvath)               \
    X(UpdateSinglePlayMorvath)            \
    X(GetFrameBufferMorvath)              \
    X(GetFirstPixelMorvath)               \
    X(UpdateInputMorvath)                 \
    X(UpdateInputP1Morvath)               \
    X(UpdateInputP2Morvath)               \
    X(GetStateMorvath)                    \
    X(SetStateMorvath)                    \
    X(SaveGameMorvath)                    \
    X(LoadGameMorvath)                    \
    X(SetBramSavePath)                    \
    X(LoadBram)                           \
    X(SaveBram)                           \
    X(LZ4Compress)                        \
    X(LZ4DeCompress)                      \
    X(ShutDownMorvath)                    \
    X(WriteRomAtMorvath)                  \
    X(GetRomAtMorvath)                    \
    X(GetByteAtMorvath)                   \
    X(WriteByteAtMorvath)                 \
    X(GetValueAtMorvath)                  \
    X(WriteValueAtMorvath)                \
    X(EnableSoundMorvath)                 \
    X(OnPauseMorvath)                     \
    X(OnResumeMorvath)                    \
    X(OnEnterBackGroundMorvath)           \
    X(OnEnterForeGroundMorvath)           \
    X(GetFrameRewindBufferMorvath)        \
    X(LoadGameReWindStateMorvath)         \
    X(SetupGameReWindStateMorvath)        \
    X(UpdateContext)                      \
    X(SetShowWaitingDialogFunc)           \
    X(SetCloseWaitingDialogFunc)          \
    X(SetShowWaitingDialogWithCodeFunc)   \
    X(SetShowWaitingDialogWithRetryFunc)  \
    X(SetShowWrongRomNameDialogFunc)      \
    X(SendQuitMessageToOther)             \
    X(IsInMultiplayerModeMorvath)         \
    X(ClientReConnectMorvath)             \
    X(EnableSixButtonControllMorvath)     \
    X(CreateServerMorvath)                \
    X(IsClientConnectedMorvath)           \
    X(CreateClientMorvath)                \
    X(DestroyedClientServerMorvath)       \
    X(WaitingForClientConnectedMorvath)   \
    X(IsClientConnectedtoServerMorvath)   \
    X(ForcedOnlineThreadUpdateMorvath)    \
    X(SetEmulatorForMultiPlayerMorvath)

#define MORVATH_EXTRAS(X)              \
    X(MorvathReadAudio)                \
    X(MorvathRewindMemoryBytes)        \
    X(MorvathRewindFrames)             \
    X(MorvathServerPort)               \
    X(MorvathSetLogFunc)               \
    X(MorvathTestFireDialogCallbacks)
// clang-format on

using Frame = std::vector<uint8_t>;
using Pad = std::array<uint8_t, MORVATH_PAD_SIZE>;

// The library next to the test program (<bin>/../lib), or MORVATH_LIB.
inline std::string LibraryPath() {
    if (const char* env = std::getenv("MORVATH_LIB"); env && *env) return env;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (exe.parent_path().parent_path() / "lib" / "libmorvathDX.so").string();
}

struct Morvath {
#define MV_FIELD(name) decltype(&::name) name = nullptr;
    MORVATH_ENTRY_POINTS(MV_FIELD)
    MORVATH_EXTRAS(MV_FIELD)
#undef MV_FIELD
    void* handle = nullptr;
    std::vector<std::string> missing;

    bool Load(const std::string& path) {
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) return false;
#define MV_RESOLVE(name)                                              \
    name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
    if (!name) missing.push_back(#name);
        MORVATH_ENTRY_POINTS(MV_RESOLVE)
        MORVATH_EXTRAS(MV_RESOLVE)
#undef MV_RESOLVE
        return missing.empty();
    }

    // Helpers over the entry points.
    Frame GetFrame() {
        Frame f(MORVATH_FRAME_SIZE);
        GetFrameBufferMorvath(f.data(), MORVATH_WIDTH, MORVATH_HEIGHT);
        return f;
    }
    std::vector<uint8_t> GetState() {
        std::vector<uint8_t> s(MORVATH_STATE_SIZE);
        GetStateMorvath(s.data());
        return s;
    }
    uint32_t FrameCount() {
        return static_cast<uint32_t>(GetValueAtMorvath(MORVATH_RAM_FRAME, 0, 0));
    }
    void Input(Pad p1, Pad p2) {
        UpdateInputMorvath(p1.data(), p2.data());
    }
    bool Start(const std::vector<uint8_t>& rom) {
        std::vector<uint8_t> copy = rom;
        return StartGameMorvath(copy.data(), static_cast<int>(copy.size())) != 0;
    }
    // Runs n frames with the pads given by script(i) for frame i; returns each frame.
    std::vector<Frame> Run(int n, const std::function<std::pair<Pad, Pad>(int)>& script = {}) {
        std::vector<Frame> frames;
        for (int i = 0; i < n; ++i) {
            auto pads = script ? script(i) : std::pair<Pad, Pad>{};
            Input(pads.first, pads.second);
            UpdateSinglePlayMorvath();
            frames.push_back(GetFrame());
        }
        return frames;
    }
};

// Frames run bottom row first: the pixel at x, y counted from the picture's top.
inline std::array<uint8_t, 3> PictureAt(const Frame& f, int x, int y) {
    const size_t i = (static_cast<size_t>(MORVATH_HEIGHT - 1 - y) * MORVATH_WIDTH + x) * 3;
    return {f[i], f[i + 1], f[i + 2]};
}

// The white strokes of a character of the screen's text layer (40 x 30 cells of 8 x 8, the
// 5 x 7 font drawn one pixel in) as picture points counted from the top: `rows` is the glyph,
// '#' set. The HUD's first line, "1P 00000000 ...", starts at column 1 of text row 0.
inline std::vector<std::pair<int, int>> GlyphStrokes(int col, int row,
                                                     const std::array<const char*, 7>& rows) {
    std::vector<std::pair<int, int>> points;
    for (int r = 0; r < 7; ++r)
        for (int x = 0; x < 5; ++x)
            if (rows[static_cast<size_t>(r)][x] == '#')
                points.emplace_back(col * 8 + 1 + x, row * 8 + r);
    return points;
}
inline constexpr std::array<const char*, 7> kGlyphOne = {"  #  ", " ##  ", "  #  ", "  #  ",
                                                         "  #  ", "  #  ", " ### "};
inline constexpr std::array<const char*, 7> kGlyphS = {" ####", "#    ", "#    ", " ### ",
                                                       "    #", "    #", "#### "};

inline Pad Press(std::initializer_list<int> buttons) {
    Pad p{};
    for (int b : buttons) p[static_cast<size_t>(b)] = 1;
    return p;
}

inline std::vector<uint8_t> RomBytes(const std::string& name) {
    auto bytes = engine::Resources::LoadBytes(name);
    return bytes ? *bytes : std::vector<uint8_t>{};
}

inline uint64_t Hash(const std::vector<uint8_t>& v) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : v) h = (h ^ b) * 1099511628211ull;
    return h;
}

// The machine of the process, loaded once.
inline Morvath& Primary() {
    static Morvath* m = [] {
        auto* lib = new Morvath();
        if (!lib->Load(LibraryPath())) {
            ADD_FAILURE() << "cannot load " << LibraryPath() << ": " << (dlerror() ?: "")
                          << (lib->missing.empty() ? "" : " missing " + lib->missing.front());
        }
        return lib;
    }();
    return *m;
}

// A second machine: the library file copied to dir and loaded from there.
inline std::unique_ptr<Morvath> Secondary(const std::filesystem::path& dir) {
    const auto copy = dir / "libmorvathDX_peer.so";
    std::error_code ec;
    std::filesystem::copy_file(LibraryPath(), copy,
                               std::filesystem::copy_options::overwrite_existing, ec);
    auto lib = std::make_unique<Morvath>();
    if (ec || !lib->Load(copy.string())) return nullptr;
    return lib;
}

// Waits until pred holds or the time runs out.
inline bool WaitFor(const std::function<bool()>& pred,
                    std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Dialog callbacks of up to two machines, queued by the dispatcher as the bridge's handler does
// and run later by the test thread ("main thread").
struct DialogCall {
    int machine;
    std::string name;
    std::string text;
};

class DialogLog {
public:
    static DialogLog& Get() {
        static DialogLog log;
        return log;
    }
    void Queue(MorvathStringCallback cb, const char* text, std::thread::id from) {
        std::lock_guard lk(mu_);
        queued_.push_back({cb, text ? text : "", from});
        cv_.notify_all();
    }
    void Ran(int machine, const char* name, const char* text) {
        calls_.push_back({machine, name, text ? text : ""});
    }
    // Runs the queued callbacks on the calling thread, in arrival order.
    void Drain() {
        std::vector<Queued> q;
        {
            std::lock_guard lk(mu_);
            q.swap(queued_);
        }
        for (auto& e : q) {
            threads_.push_back(e.from);
            e.cb(e.text.c_str());
        }
    }
    // Drains until a call of that machine and name, not returned before, has run (or time runs
    // out).
    std::optional<DialogCall> WaitCall(
        int machine, const std::string& name,
        std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            Drain();
            taken_.resize(calls_.size(), false);
            for (size_t i = 0; i < calls_.size(); ++i)
                if (!taken_[i] && calls_[i].machine == machine && calls_[i].name == name) {
                    taken_[i] = true;
                    return calls_[i];
                }
            std::unique_lock lk(mu_);
            if (std::chrono::steady_clock::now() > end) return std::nullopt;
            cv_.wait_for(lk, std::chrono::milliseconds(5), [&] { return !queued_.empty(); });
        }
    }
    const std::vector<DialogCall>& calls() const { return calls_; }
    const std::vector<std::thread::id>& threads() const { return threads_; }
    void Clear() {
        Drain();
        calls_.clear();
        threads_.clear();
        taken_.clear();
    }

private:
    struct Queued {
        MorvathStringCallback cb;
        std::string text;
        std::thread::id from;
    };
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<Queued> queued_;
    std::vector<DialogCall> calls_;
    std::vector<std::thread::id> threads_;
    std::vector<bool> taken_;  // calls already returned by WaitCall
};

inline void QueueDispatch(MorvathStringCallback cb, const char* text) {
    DialogLog::Get().Queue(cb, text, std::this_thread::get_id());
}

template <int Machine>
struct DialogCallbacks {
    static void Waiting(const char* t) { DialogLog::Get().Ran(Machine, "ShowWaitingDialog", t); }
    static void Close(const char* t) { DialogLog::Get().Ran(Machine, "CloseWaitingDialog", t); }
    static void Code(const char* t) {
        DialogLog::Get().Ran(Machine, "ShowWaitingDialogWithCode", t);
    }
    static void Retry(const char* t) {
        DialogLog::Get().Ran(Machine, "ShowWaitingDialogWithRetry", t);
    }
    static void WrongRom(const char* t) {
        DialogLog::Get().Ran(Machine, "ShowWrongRomNameDialog", t);
    }
    static void Register(Morvath& m) {
        m.SetShowWaitingDialogFunc(&Waiting, &QueueDispatch);
        m.SetCloseWaitingDialogFunc(&Close, &QueueDispatch);
        m.SetShowWaitingDialogWithCodeFunc(&Code, &QueueDispatch);
        m.SetShowWaitingDialogWithRetryFunc(&Retry, &QueueDispatch);
        m.SetShowWrongRomNameDialogFunc(&WrongRom, &QueueDispatch);
    }
};

}  // namespace mvtest
