#pragma once

// The one machine of the process behind the C entry points: ROM, state, pads, pacing, frame
// buffers, sound ring, files, rewind history, dialog callbacks and the local-network side.
//
// Locks: mu_ guards the machine (ROM, state, history); frameMu_ only the finished frame, so a
// frame copy never waits for a step; audioMu_ the sound ring; regMu_ the dialog callbacks.
// Order: the network's lock, then mu_, then frameMu_ or audioMu_. No lock is held while a
// dispatcher runs.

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
    void StepLocked(uint16_t pad1, uint16_t pad2);
    void PublishLocked();
    uint16_t Masked(uint16_t pad) const;

    std::mutex mu_;
    std::vector<uint8_t> rom_;
    std::optional<RomLayout> layout_;
    std::vector<uint8_t> state_;
    std::vector<uint8_t> back_;  // frame being drawn (under mu_)
    RewindHistory rewind_;
    std::string bramPath_;
    int16_t pcm_[kSamplesPerFrame] = {};

    std::mutex frameMu_;
    std::vector<uint8_t> front_;  // last finished frame

    std::mutex audioMu_;
    std::vector<int16_t> ring_;
    size_t ringHead_ = 0, ringSize_ = 0;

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
