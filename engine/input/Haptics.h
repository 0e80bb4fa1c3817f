#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

// The device's vibrator. Requests are recorded (tests read them) and handed to an output when
// one is installed (a desktop pad's rumble). A device without a vibrator reports unavailable
// and takes no requests.
class Haptics {
public:
    static constexpr int kDefaultAmplitude = -1;  // the device's own strength

    // One request: a single pulse is one timing and one amplitude; a pattern alternates
    // waiting and vibrating times, with an amplitude for each (0 while waiting).
    struct Request {
        std::vector<int64_t> timingsMs;
        std::vector<int> amplitudes;
        int repeat = -1;  // index to repeat the pattern from; -1 once
        double time = 0;  // game time (unscaled) of the request
        int64_t durationMs() const;
        int amplitude() const {
            return amplitudes.empty() ? kDefaultAmplitude : amplitudes.front();
        }
    };

    static bool available();
    static void SetAvailable(bool available);

    // Vibrates for durationMs (0 or more) at amplitude 1..255, or kDefaultAmplitude. False,
    // with nothing recorded, when unavailable or the values are out of range.
    static bool Vibrate(int64_t durationMs, int amplitude = kDefaultAmplitude);
    // timings and amplitudes of the same length (amplitudes may be empty: default strength);
    // repeat is -1 or an index into timings.
    static bool VibratePattern(std::vector<int64_t> timingsMs, std::vector<int> amplitudes,
                               int repeat = -1);
    static void Cancel();

    static const std::vector<Request>& requests();
    static int cancelCount();
    static void ClearRequests();
    static void SetOutput(std::function<void(const Request&)> output);

private:
    friend class InputSystem;
    static void Reset();
};

}  // namespace engine
