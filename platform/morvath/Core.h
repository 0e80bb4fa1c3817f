#pragma once

// The one machine of the process behind the C entry points: ROM, state, pads, pacing, frame
// buffers, sound ring, files, rewind history, dialog callbacks and the local-network side.
//
// Locks, kept short so that the main thread's calls never wait long for a step:
//   stepMu_  one step at a time; the stepping thread's snapshot, picture and sound buffers
//   mu_      the machine: ROM, state (held only to run the frame and take a snapshot)
//   histMu_  the rewind history (a step records into it after leaving mu_)
//   frameMu_ the finished picture, so a frame copy waits for nothing but a buffer swap
//   audioMu_ the sound ring; regMu_ the dialog callbacks
// Order: the network's lock, stepMu_, mu_, then histMu_, frameMu_ or audioMu_. No lock is held
// while a dispatcher runs. gen_ changes whenever the state is replaced from outside a step, so
// that a step in flight does not publish or record a picture of the state it replaced.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/morvath/Lan.h"
#include "platform/morvath/Machine.h"
#include "platform/morvath/Rewind.h"
#include "platform/morvath/Rom.h"
#include "platform/morvath/morvath_api.h"

namespace morvath {

class Core final : public LanHost {
public:
    static Core& Get();

    void Init();
    void Shutdown();
    bool StartGame(const uint8_t* data, int size);

    void Update();
    void UpdateInMicro(int micros);
    void UpdateSingle();

    void CopyFrame(uint8_t* out, int width, int height);
    void FirstPixel(uint8_t* out);
    void SetPads(const uint8_t* p1, const uint8_t* p2);

    void GetState(uint8_t* out);
    void SetState(const uint8_t* in);
    bool SaveState(const char* path);
    bool LoadState(const char* path, int crc);
    void SetBramPath(const char* path);
    void LoadBram();
    void SaveBram();

    void WriteRom(uint32_t address, uint8_t value);
    uint8_t ReadRom(uint32_t address);
    uint8_t ReadRam(uint32_t address);
    void WriteRam(uint32_t address, uint32_t value);
    int ReadValue(uint32_t address, bool isShort, bool isDecimal);
    void WriteValue(uint32_t address, uint32_t value, bool isShort);

    void EnableSound(bool on);
    void SetSoundContext(bool on) { context_ = on; }
    void Pause();
    void Resume();
    void EnterBackground() { background_ = true; }
    void EnterForeground() { background_ = false; }
    void SetSixButtons(bool on) { sixButtons_ = on; }

    bool RewindFrame(uint8_t* out, int width, int height);
    void RewindSettle();
    void SetupRewind(int seconds);
    int64_t RewindBytes();
    int RewindFrames();

    void Register(int which, MorvathStringCallback cb, MorvathDispatcher dispatcher);
    // Where file faults are reported, one line each; cleared at Shutdown.
    void SetLog(MorvathStringCallback cb) { log_ = cb; }
    void FireDialog(int which, const std::string& text);
    void TestFireDialogs(const char* text);

    int ReadAudio(int16_t* out, int frames);

    Lan& lan() { return lan_; }

    // LanHost
    void LanSnapshot(uint8_t* state) override;
    void LanApply(const uint8_t* state) override;
    void LanDialog(int which, const std::string& text) override { FireDialog(which, text); }

private:
    using Clock = std::chrono::steady_clock;

    Core();
    void ResetLocked();
    bool TryStep(Clock::time_point deadline);
    bool StepOnce(uint16_t pad1, uint16_t pad2);  // under stepMu_
    void ReplacedLocked();                        // under mu_: the state was set from outside
    void Report(const std::string& line);
    void PublishLocked();  // under mu_: show the picture of state_
    uint16_t Masked(uint16_t pad) const;

    std::mutex stepMu_;
    std::vector<uint8_t> snap_;  // the state a step reached
    std::vector<uint8_t> back_;  // the picture a step draws
    int16_t pcm_[kSamplesPerFrame] = {};

    std::mutex mu_;
    std::vector<uint8_t> rom_;
    std::optional<RomLayout> layout_;
    std::vector<uint8_t> state_;
    std::vector<uint8_t> mainBack_;  // picture drawn when the state is set from outside
    std::string bramPath_;
    // False while the file at bramPath_ could not be read: it is not written over then.
    bool bramWritable_ = true;
    std::atomic<uint64_t> gen_{0};

    std::mutex histMu_;
    RewindHistory rewind_;

    std::mutex frameMu_;
    std::vector<uint8_t> front_;  // last finished frame

    std::mutex audioMu_;
    std::vector<int16_t> ring_;
    size_t ringHead_ = 0, ringSize_ = 0;

    std::atomic<MorvathStringCallback> log_{nullptr};
    std::mutex regMu_;
    MorvathStringCallback callbacks_[5] = {};
    MorvathDispatcher dispatchers_[5] = {};

    std::mutex paceMu_;
    Clock::time_point paceBase_{};
    int64_t paceFrames_ = -1;  // frames since paceBase_, -1 to resynchronise

    std::atomic<uint16_t> pad1_{0}, pad2_{0};
    std::atomic<bool> paused_{false}, sound_{false}, context_{true}, background_{false};
    std::atomic<bool> sixButtons_{true};

    Lan lan_;
};

}  // namespace morvath
