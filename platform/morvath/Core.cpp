/*
 * Runs one emulated machine and hands out its pictures, sound, saved states and rewind. Update and
 * its variants go through TryStep to StepOnce, by way of lan_ in multiplayer. StepOnce runs the
 * frame under mu_, then draws and records from its own copy. StartGame, SetState, LoadState and
 * LanApply replace the state through ReplacedLocked, which raises gen_, restarts the history and
 * publishes a new picture. Until StartGame succeeds, a step does nothing.
 */
#include "platform/morvath/Core.h"

#include <lz4.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/morvath/Bytes.h"
#include "platform/morvath/StateFile.h"

namespace morvath {

namespace {

constexpr size_t kRingFrames = 8;
// The three bits make 0x38, so with six buttons off Masked turns a pad of 0x39 into 0x01.
constexpr uint16_t kSixButtonBits = (1 << 3) | (1 << 4) | (1 << 5);  // X, Y, Z
constexpr int64_t kMaxLagFrames = 6;  // further behind than this, pacing starts afresh

std::chrono::nanoseconds FrameTime(int64_t frames) {
    // Multiplying before dividing keeps rounding errors from adding up: one frame is 16,666,666
    // ns, yet 60 frames are exactly 1,000,000,000 ns.
    return std::chrono::nanoseconds(frames * 1'000'000'000 / 60);
}

// The work RAM also answers at 0xFF0000-0xFFFFFF, where the titles' RAM map places it.
uint32_t RamAddress(uint32_t address) {
    // 0xFF0010 becomes 0x0010. Other addresses pass unchanged and are left to the callers' range
    // checks.
    return address >= 0xFF0000u && address <= 0xFFFFFFu ? address & 0xFFFFu : address;
}

}  // namespace

Core& Core::Get() {
    // Never destroyed: threads of the host may still call in while the process exits.
    static Core* core = new Core();
    return *core;
}

// lan_ is declared last in the class, so the other members exist when it receives this object. The
// picture buffers share one size because they trade places by swap.
Core::Core() : lan_(*this) {
    snap_.assign(kStateSize, 0);
    back_.assign(kFrameSize, 0);
    mainBack_.assign(kFrameSize, 0);
    ring_.assign(kRingFrames * kSamplesPerFrame, 0);
    std::lock_guard lk(mu_);
    ResetLocked();
}

// Call with mu_ held. The empty layout_ is what marks that no game is loaded: StepOnce and the
// file calls test it.
void Core::ResetLocked() {
    rom_.clear();
    layout_.reset();
    state_.assign(kStateSize, 0);
    ++gen_;
    {
        std::lock_guard hl(histMu_);
        rewind_.Setup(0);
    }
    std::lock_guard fl(frameMu_);
    front_.assign(kFrameSize, 0);
}

void Core::ReplacedLocked() {
    // Raised before the history and picture are touched: a step in flight either sees the new
    // number and drops its result, or has delivered it already and is overwritten here.
    ++gen_;
    {
        std::lock_guard hl(histMu_);
        rewind_.Clear();
        // The old entries do not lead to the new state, so the history restarts with that state as
        // its first entry.
        if (rewind_.enabled() && layout_) rewind_.Push(state_.data());
    }
    PublishLocked();
}

void Core::PublishLocked() {
    // mu_ guards mainBack_, so the drawing needs no frameMu_; that lock covers the swap alone.
    RenderFrame(state_.data(), mainBack_.data());
    std::lock_guard fl(frameMu_);
    front_.swap(mainBack_);
}

void Core::Init() {
    // Called before mu_ is taken, because the network's lock comes first in the lock order.
    lan_.RomStopped();
    {
        std::lock_guard lk(mu_);
        ResetLocked();
    }
    pad1_ = 0;
    pad2_ = 0;
    paused_ = false;
    background_ = false;
    context_ = true;
    sixButtons_ = true;
    {
        std::lock_guard lk(paceMu_);
        paceFrames_ = -1;
    }
    std::lock_guard al(audioMu_);
    ringHead_ = ringSize_ = 0;
}

void Core::Shutdown() {
    lan_.Destroy();
    Init();
    // Init leaves the sound switch, the save path and the callbacks alone, so they are cleared
    // separately here.
    sound_ = false;
    {
        std::lock_guard lk(mu_);
        bramPath_.clear();
    }
    // The callbacks belong to the session that ends; never call them after it.
    std::lock_guard rl(regMu_);
    std::fill(std::begin(callbacks_), std::end(callbacks_), nullptr);
    std::fill(std::begin(dispatchers_), std::end(dispatchers_), nullptr);
}

bool Core::StartGame(const uint8_t* data, int size) {
    if (!data || size <= 0) return false;
    // Parsing comes before any change, so a rejected ROM leaves the running game as it was.
    auto layout = ParseRom(data, static_cast<size_t>(size));
    if (!layout) return false;
    {
        std::lock_guard lk(mu_);
        rom_.assign(data, data + size);
        layout_ = layout;
        ResetMachine(state_.data(), rom_.data(), *layout_);
        ReplacedLocked();
    }
    {
        std::lock_guard lk(paceMu_);
        // Makes the next Update take a new time base, so the time spent loading does not count as
        // lag.
        paceFrames_ = -1;
    }
    lan_.RomStarted(layout->id, layout->title);
    return true;
}

// --- Running -----------------------------------------------------------------------------------

uint16_t Core::Masked(uint16_t pad) const {
    return sixButtons_ ? pad : static_cast<uint16_t>(pad & ~kSixButtonBits);
}

bool Core::TryStep(Clock::time_point deadline) {
    if (paused_) return false;
    if (lan_.multiplayer()) {
        // In a network game pad 2 is not read here: lan_ gets the local pad and passes both pads
        // to the callback. stepMu_ is taken inside it to keep the lock order.
        return lan_.Step(Masked(pad1_), deadline, [this](uint16_t p1, uint16_t p2) {
            std::lock_guard sl(stepMu_);
            StepOnce(p1, p2);
        });
    }
    std::lock_guard sl(stepMu_);
    return StepOnce(Masked(pad1_), Masked(pad2_));
}

bool Core::StepOnce(uint16_t pad1, uint16_t pad2) {
    uint64_t gen;
    {
        std::lock_guard lk(mu_);
        if (!layout_) return false;
        StepMachine(state_.data(), rom_.data(), *layout_, pad1, pad2, pcm_);
        std::memcpy(snap_.data(), state_.data(), kStateSize);
        // Read in the same locked section as the copy, so gen belongs to exactly the state in
        // snap_.
        gen = gen_;
    }
    RenderFrame(snap_.data(), back_.data());
    {
        std::lock_guard fl(frameMu_);
        // The test has to sit inside frameMu_. Made earlier, it would let a replacement publish
        // its picture before the swap, and the older picture would then cover it.
        if (gen_ == gen) front_.swap(back_);
    }
    {
        std::lock_guard hl(histMu_);
        if (gen_ == gen && rewind_.enabled()) rewind_.Push(snap_.data());
    }
    if (sound_ && context_ && !background_) {
        std::lock_guard al(audioMu_);
        for (int i = 0; i < kSamplesPerFrame; ++i) {
            // In a full ring this index is the head itself, so the oldest sample is overwritten
            // and the head moves on. Eight frames of room limit the backlog to about 133 ms.
            ring_[(ringHead_ + ringSize_) % ring_.size()] = pcm_[i];
            if (ringSize_ < ring_.size())
                ++ringSize_;
            else
                ringHead_ = (ringHead_ + 1) % ring_.size();  // nobody pulls: drop the oldest
        }
    }
    return true;
}

void Core::Update() {
    Clock::time_point deadline;
    {
        std::lock_guard lk(paceMu_);
        const auto now = Clock::now();
        // Frame 10 is due 166.7 ms after the base. Up to 100 ms of lag is caught up, since the
        // sleep for a past deadline returns at once; beyond that the base moves to now and the
        // missed frames are skipped.
        if (paceFrames_ < 0 ||
            now - (paceBase_ + FrameTime(paceFrames_)) > FrameTime(kMaxLagFrames)) {
            paceBase_ = now;
            paceFrames_ = 0;
        }
        ++paceFrames_;
        deadline = paceBase_ + FrameTime(paceFrames_);
    }
    TryStep(deadline);
    // Sleeps even when no step ran, so a paused machine does not leave the caller's loop spinning.
    std::this_thread::sleep_until(deadline);
}

void Core::UpdateInMicro(int micros) {
    const auto deadline = Clock::now() + std::chrono::microseconds(std::max(micros, 0));
    TryStep(deadline);
    std::this_thread::sleep_until(deadline);
}

void Core::UpdateSingle() {
    TryStep(Clock::now());
}

void Core::Pause() {
    // A step that has already passed the test in TryStep still finishes.
    paused_ = true;
    lan_.LocalPaused(true);
}

void Core::Resume() {
    paused_ = false;
    lan_.LocalPaused(false);
}

// --- Frames, pads, states
// --------------------------------------------------------------------------

void Core::CopyFrame(uint8_t* out, int width, int height) {
    // The copy is always kFrameSize bytes, so a buffer declared with other dimensions is left
    // untouched.
    if (!out || width != kWidth || height != kHeight) return;
    std::lock_guard fl(frameMu_);
    std::memcpy(out, front_.data(), kFrameSize);
}

void Core::FirstPixel(uint8_t* out) {
    if (!out) return;
    std::lock_guard fl(frameMu_);
    std::memcpy(out, front_.data(), 3);
}

void Core::SetPads(const uint8_t* p1, const uint8_t* p2) {
    // A null array keeps that pad's last buttons.
    if (p1) pad1_ = PadMask(p1);
    if (p2) pad2_ = PadMask(p2);
}

void Core::GetState(uint8_t* out) {
    if (!out) return;
    std::lock_guard lk(mu_);
    std::memcpy(out, state_.data(), kStateSize);
}

void Core::SetState(const uint8_t* in) {
    if (!in) return;
    std::lock_guard lk(mu_);
    std::memcpy(state_.data(), in, kStateSize);
    ReplacedLocked();
}

bool Core::SaveState(const char* path) {
    if (!path) return false;
    std::vector<uint8_t> snapshot;
    uint32_t id;
    {
        std::lock_guard lk(mu_);
        if (!layout_) return false;
        // Only the copy is made under mu_; encoding and writing the file would otherwise hold up
        // the steps.
        snapshot = state_;
        id = layout_->id;
    }
    const auto file = EncodeFile(FileKind::State, id, snapshot.data(), snapshot.size());
    return !file.empty() && WriteFileAtomic(path, file);
}

bool Core::LoadState(const char* path, int crc) {
    if (!path) return false;
    uint32_t id;
    {
        std::lock_guard lk(mu_);
        if (!layout_) return false;
        id = layout_->id;
    }
    // A crc of 0 skips this test. The cast compares bits, so an id above 0x7FFFFFFF matches its
    // negative int.
    if (crc != 0 && static_cast<uint32_t>(crc) != id) return false;
    const auto bytes = ReadWholeFile(path, kMaxFileSize);
    if (!bytes) return false;
    const auto decoded = DecodeFile(FileKind::State, id, bytes->data(), bytes->size());
    if (!decoded) return false;
    std::lock_guard lk(mu_);
    // Asked again because mu_ was free during the file read and another game may have started.
    if (!layout_ || layout_->id != id) return false;
    std::memcpy(state_.data(), decoded->data(), kStateSize);
    ReplacedLocked();
    return true;
}

void Core::SetBramPath(const char* path) {
    std::lock_guard lk(mu_);
    bramPath_ = path ? path : "";
}

void Core::LoadBram() {
    std::string path;
    uint32_t id;
    {
        std::lock_guard lk(mu_);
        if (!layout_ || bramPath_.empty()) return;
        path = bramPath_;
        id = layout_->id;
    }
    const auto bytes = ReadWholeFile(path, kMaxFileSize);
    if (!bytes) return;
    const auto decoded = DecodeFile(FileKind::Bram, id, bytes->data(), bytes->size());
    if (!decoded) return;
    std::lock_guard lk(mu_);
    // The same second look as in LoadState. Only the kBramSize bytes are replaced after it, and
    // the rest of the running state goes on.
    if (!layout_ || layout_->id != id) return;
    std::memcpy(state_.data() + kBramOff, decoded->data(), kBramSize);
}

void Core::SaveBram() {
    std::string path;
    uint32_t id;
    std::vector<uint8_t> bram;
    {
        std::lock_guard lk(mu_);
        if (!layout_ || bramPath_.empty()) return;
        path = bramPath_;
        id = layout_->id;
        bram.assign(state_.begin() + kBramOff, state_.begin() + kBramOff + kBramSize);
    }
    WriteFileAtomic(path, EncodeFile(FileKind::Bram, id, bram.data(), bram.size()));
}

// --- ROM and RAM ---------------------------------------------------------------------------------

void Core::WriteRom(uint32_t address, uint8_t value) {
    std::lock_guard lk(mu_);
    if (address < rom_.size()) rom_[address] = value;
}

uint8_t Core::ReadRom(uint32_t address) {
    std::lock_guard lk(mu_);
    return address < rom_.size() ? rom_[address] : 0;
}

uint8_t Core::ReadRam(uint32_t address) {
    address = RamAddress(address);
    std::lock_guard lk(mu_);
    return address < kRamSize ? state_[kRamOff + address] : 0;
}

void Core::WriteRam(uint32_t address, uint32_t value) {
    address = RamAddress(address);
    std::lock_guard lk(mu_);
    if (address < kRamSize) state_[kRamOff + address] = static_cast<uint8_t>(value);
}

int Core::ReadValue(uint32_t address, bool isShort, bool isDecimal) {
    address = RamAddress(address);
    const uint32_t width = isShort ? 2 : 4;
    uint32_t v;
    {
        std::lock_guard lk(mu_);
        // Subtracting from kRamSize avoids a wrap: 0xFFFFFFFE + 4 would come out as 2 and pass the
        // test.
        if (address > kRamSize - width) return 0;
        const uint8_t* p = state_.data() + kRamOff + address;
        v = isShort ? Rd16(p) : Rd32(p);
    }
    if (!isDecimal) return static_cast<int32_t>(v);
    int result = 0;
    for (int i = static_cast<int>(width) * 2 - 1; i >= 0; --i) {
        // Each four bits hold one decimal digit, highest first: 0x1234 gives 1234, while 0x12A4
        // gives 0 because A is no digit. Eight digits reach at most 99,999,999, which fits an int.
        const uint32_t digit = (v >> (4 * i)) & 15;
        if (digit > 9) return 0;
        result = result * 10 + static_cast<int>(digit);
    }
    return result;
}

void Core::WriteValue(uint32_t address, uint32_t value, bool isShort) {
    address = RamAddress(address);
    const uint32_t width = isShort ? 2 : 4;
    std::lock_guard lk(mu_);
    // A value that would cross the end of the RAM is dropped whole, not cut to the bytes that fit.
    if (address > kRamSize - width) return;
    uint8_t* p = state_.data() + kRamOff + address;
    if (isShort)
        Wr16(p, value);
    else
        Wr32(p, value);
}

// --- Sound ---------------------------------------------------------------------------------------

void Core::EnableSound(bool on) {
    sound_ = on;
    if (!on) {
        std::lock_guard al(audioMu_);
        ringHead_ = ringSize_ = 0;
    }
}

int Core::ReadAudio(int16_t* out, int frames) {
    if (!out || frames <= 0) return 0;
    std::lock_guard al(audioMu_);
    // With 300 samples stored and 500 asked for, 300 are copied, 200 zeros follow and 300 is
    // returned, so the caller's buffer is filled either way.
    const size_t n = std::min(static_cast<size_t>(frames), ringSize_);
    for (size_t i = 0; i < n; ++i) out[i] = ring_[(ringHead_ + i) % ring_.size()];
    ringHead_ = (ringHead_ + n) % ring_.size();
    ringSize_ -= n;
    std::fill(out + n, out + frames, int16_t{0});
    return static_cast<int>(n);
}

// --- Rewind --------------------------------------------------------------------------------------

bool Core::RewindFrame(uint8_t* out, int width, int height) {
    if (!out || width != kWidth || height != kHeight) return false;
    // Held while drawing too, so that no step pushes into the history while the cursor's state is
    // being read.
    std::lock_guard hl(histMu_);
    if (!rewind_.PlaybackNext()) return false;
    RenderFrame(rewind_.cursor(), out);
    return true;
}

void Core::RewindSettle() {
    {
        std::lock_guard lk(mu_);
        {
            std::lock_guard hl(histMu_);
            // ReplacedLocked is not used here, as it would clear the history; gen_ and the picture
            // are updated by hand instead.
            if (!rewind_.Settle(state_.data())) return;
        }
        ++gen_;
        PublishLocked();
    }
    std::lock_guard pl(paceMu_);
    paceFrames_ = -1;
}

void Core::SetupRewind(int seconds) {
    std::lock_guard lk(mu_);
    std::lock_guard hl(histMu_);
    rewind_.Setup(seconds);
    // Gives a game that is already running its first entry at once, without waiting for the next
    // step.
    if (rewind_.enabled() && layout_) rewind_.Push(state_.data());
}

int64_t Core::RewindBytes() {
    std::lock_guard hl(histMu_);
    return static_cast<int64_t>(rewind_.memoryBytes());
}

int Core::RewindFrames() {
    std::lock_guard hl(histMu_);
    return rewind_.frames();
}

// --- Dialog callbacks
// ------------------------------------------------------------------------------

void Core::Register(int which, MorvathStringCallback cb, MorvathDispatcher dispatcher) {
    if (which < 0 || which >= 5) return;
    std::lock_guard rl(regMu_);
    callbacks_[which] = cb;
    dispatchers_[which] = dispatcher;
}

void Core::FireDialog(int which, const std::string& text) {
    if (which < 0 || which >= 5) return;
    MorvathStringCallback cb;
    MorvathDispatcher dispatcher;
    {
        // The pair is copied out so that the call below runs unlocked; a dispatcher that calls
        // Register would otherwise block on regMu_.
        std::lock_guard rl(regMu_);
        cb = callbacks_[which];
        dispatcher = dispatchers_[which];
    }
    if (cb && dispatcher) dispatcher(cb, text.c_str());
}

void Core::TestFireDialogs(const char* text) {
    const std::string t = text ? text : "";
    std::thread th([this, &t] {
        for (int i = 0; i < 5; ++i) FireDialog(i, t);
    });
    // The lambda holds t by reference, so the thread has to end before this function returns.
    th.join();
}

// --- Network side
// ----------------------------------------------------------------------------------

void Core::LanSnapshot(uint8_t* state) {
    std::lock_guard lk(mu_);
    std::memcpy(state, state_.data(), kStateSize);
}

// Unlike SetState this does not test for null: state must point to kStateSize bytes.
void Core::LanApply(const uint8_t* state) {
    std::lock_guard lk(mu_);
    std::memcpy(state_.data(), state, kStateSize);
    ReplacedLocked();
}

}  // namespace morvath
