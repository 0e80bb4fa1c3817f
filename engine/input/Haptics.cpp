/*
 * Checks vibration requests, records the accepted ones and hands each to an output function if one
 * is set. Vibrate is a one-step pattern, so both kinds of request end up in VibratePattern.
 * Everything shares one state object for the whole process, which Reset returns to its initial
 * values, dropping the output too.
 */
#include "engine/input/Haptics.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"

namespace engine {

namespace {
struct HapticsState {
    bool available = true;
    std::vector<Haptics::Request> requests;
    int cancels = 0;
    std::function<void(const Haptics::Request&)> output;
};
// Created on first use and never deleted, so it can still be used while other static objects are
// being destroyed.
HapticsState& H() {
    static auto* s = new HapticsState;
    return *s;
}
bool AmplitudeOk(int a) {
    return a == Haptics::kDefaultAmplitude || (a >= 0 && a <= 255);
}
}  // namespace

int64_t Haptics::Request::durationMs() const {
    int64_t sum = 0;
    for (auto t : timingsMs) sum += t;
    return sum;
}

bool Haptics::available() {
    return H().available;
}
void Haptics::SetAvailable(bool available) {
    InputSystem::EnsureAttached();
    H().available = available;
}

bool Haptics::Vibrate(int64_t durationMs, int amplitude) {
    // Zero amplitude is refused for a single pulse, while a pattern may contain it.
    if (durationMs < 0 || !AmplitudeOk(amplitude) || amplitude == 0) {
        Log::Warning("haptics: refused a pulse of " + std::to_string(durationMs) +
                     " ms at amplitude " + std::to_string(amplitude));
        return false;
    }
    return VibratePattern({durationMs}, {amplitude}, -1);
}

bool Haptics::VibratePattern(std::vector<int64_t> timingsMs, std::vector<int> amplitudes,
                             int repeat) {
    InputSystem::EnsureAttached();
    auto& h = H();
    // An unavailable device refuses quietly, before the pattern is checked, so no warning is
    // logged.
    if (!h.available) return false;
    // Amplitudes may be left out, otherwise there is one per timing. repeat is -1 or an index into
    // the timings: with three of them, -1 to 2. The cast matters, as -1 compared with an unsigned
    // size would become huge and fail.
    bool ok = !timingsMs.empty() && (amplitudes.empty() || amplitudes.size() == timingsMs.size()) &&
              repeat >= -1 && repeat < static_cast<int>(timingsMs.size());
    for (auto t : timingsMs) ok = ok && t >= 0;
    for (auto a : amplitudes) ok = ok && AmplitudeOk(a);
    if (!ok) {
        Log::Warning("haptics: refused a malformed vibration pattern");
        return false;
    }
    Request r{std::move(timingsMs), std::move(amplitudes), repeat, Time::unscaledTime()};
    // A copy is stored before the output runs, so the output already sees the request in
    // requests(), and its argument stays valid even if that list changes.
    h.requests.push_back(r);
    if (h.output) h.output(r);
    return true;
}

void Haptics::Cancel() {
    // Only counts the call; recorded requests stay and the output is not told.
    ++H().cancels;
}

const std::vector<Haptics::Request>& Haptics::requests() {
    return H().requests;
}
int Haptics::cancelCount() {
    return H().cancels;
}
void Haptics::ClearRequests() {
    H().requests.clear();
    H().cancels = 0;
}
void Haptics::SetOutput(std::function<void(const Request&)> output) {
    H().output = std::move(output);
}

void Haptics::Reset() {
    auto& h = H();
    h.available = true;
    h.requests.clear();
    h.cancels = 0;
    h.output = nullptr;
}

}  // namespace engine
