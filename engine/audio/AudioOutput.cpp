/*
 * Mixes the registered sources as game time passes and feeds the result to a replaceable output.
 * Registering a source hooks OnFrame into the current world's late phase; OnFrame turns elapsed
 * time into a frame count, and MixFrames fills the shared buffer, writes it to the stream and
 * pumps the output.
 */
#include "engine/audio/AudioOutput.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

// ---------------------------------------------------------------- outputs

bool SilentAudioOutput::Start(AudioStream& stream) {
    stream_ = &stream;
    return true;
}

void SilentAudioOutput::Pump() {
    if (stream_) stream_->Clear();
}

bool RecordingAudioOutput::Start(AudioStream& stream) {
    stream_ = &stream;
    // Cut to whole frames before the channel count is applied, so trimming to this length does not
    // split a frame.
    keepSamples_ = static_cast<size_t>(keepSeconds_ * stream.sampleRate()) * stream.channels();
    return true;
}

void RecordingAudioOutput::Stop() {
    stream_ = nullptr;
}

void RecordingAudioOutput::Pump() {
    if (!stream_) return;
    size_t frames = stream_->availableFrames();
    if (frames == 0) return;
    std::vector<float> buf(frames * stream_->channels());
    size_t got = stream_->Pull(buf.data(), frames);
    std::lock_guard lock(mutex_);
    framesTaken_ += got;
    kept_.insert(kept_.end(), buf.begin(), buf.begin() + got * stream_->channels());
    if (kept_.size() > keepSamples_)
        kept_.erase(kept_.begin(), kept_.begin() + (kept_.size() - keepSamples_));
}

std::vector<float> RecordingAudioOutput::recorded() const {
    std::lock_guard lock(mutex_);
    return {kept_.begin(), kept_.end()};
}

size_t RecordingAudioOutput::framesTaken() const {
    std::lock_guard lock(mutex_);
    return framesTaken_;
}

float RecordingAudioOutput::peak() const {
    std::lock_guard lock(mutex_);
    float p = 0;
    for (float v : kept_) p = std::max(p, std::fabs(v));
    return p;
}

void RecordingAudioOutput::ClearRecording() {
    std::lock_guard lock(mutex_);
    // The count of frames taken runs on and is not reset.
    kept_.clear();
}

// ---------------------------------------------------------------- engine sound

namespace {
struct State {
    AudioStream stream{Audio::kSampleRate, Audio::kChannels, 0.5};
    std::unique_ptr<AudioOutput> output;
    std::vector<AudioSource*> sources;
    std::vector<float> mix;
    World* world = nullptr;
    World::HookId hook = 0;
    int64_t produced = 0;  // frames mixed in this world, so frame sizes add up to game time
};
State& S() {
    static State* s = [] {
        // Not deleted, so a source destroyed during program exit can still unregister.
        auto* st = new State();
        st->output = std::make_unique<RecordingAudioOutput>();
        st->output->Start(st->stream);
        return st;
    }();
    return *s;
}

void OnFrame() {
    auto& s = S();
    int64_t total = std::llround(Time::time() * Audio::kSampleRate);
    // Rounding the running total, not each step, keeps errors from adding up: at 48000 Hz, times
    // 0.01 and 0.0201 s give 480 and then 485 frames. A clock that stands still or goes back gives
    // 0.
    int64_t frames = std::max<int64_t>(0, total - s.produced);
    s.produced += frames;
    Audio::MixFrames(static_cast<size_t>(frames));
}

// The mix runs in the current world's late phase; a new world gets the hook again.
void EnsureHook() {
    auto& s = S();
    World* w = World::Current();
    if (!w || s.world == w) return;
    s.world = w;
    // Starts at the world's present time, so the time before the hook is not mixed in one burst.
    s.produced = std::llround(w->time() * Audio::kSampleRate);
    s.hook = w->AddHook(World::Phase::Late, OnFrame);
    w->quitting.AddListener([w] {
        auto& st = S();
        // A later world may have taken over by now, and its sources must stay.
        if (st.world == w) {
            st.world = nullptr;
            st.hook = 0;
            st.sources.clear();
        }
    });
}
}  // namespace

bool Audio::SetOutput(std::unique_ptr<AudioOutput> output) {
    auto& s = S();
    // The old output stops before the stream is cleared and handed on, so the new one does not
    // start with leftover sound.
    if (s.output) s.output->Stop();
    s.stream.Clear();
    bool ok = output && output->Start(s.stream);
    if (!ok) {
        if (output)
            Log::Warning("audio output '" + output->name() + "' did not start; sound is silent");
        output = std::make_unique<SilentAudioOutput>();
        output->Start(s.stream);
    }
    s.output = std::move(output);
    return ok;
}

AudioOutput* Audio::output() {
    return S().output.get();
}
AudioStream& Audio::stream() {
    return S().stream;
}

void Audio::Register(AudioSource* source) {
    auto& s = S();
    EnsureHook();
    if (std::find(s.sources.begin(), s.sources.end(), source) == s.sources.end())
        s.sources.push_back(source);
}

void Audio::Unregister(AudioSource* source) {
    auto& s = S();
    std::erase(s.sources, source);
}

void Audio::MixFrames(size_t frames) {
    auto& s = S();
    if (frames > 0) {
        s.mix.assign(frames * kChannels, 0.0f);
        auto sources = s.sources;  // a source may stop itself while mixing
        // The live list is checked again because an earlier source in this pass may have
        // unregistered this one, whose pointer may no longer be valid.
        for (AudioSource* src : sources)
            if (std::find(s.sources.begin(), s.sources.end(), src) != s.sources.end())
                src->Mix(s.mix.data(), frames, kChannels, kSampleRate);
        for (float& v : s.mix) v = std::clamp(v, -1.0f, 1.0f);
        s.stream.Write(s.mix.data(), frames);
    }
    // Runs for 0 frames too, so sound still queued can be taken.
    if (s.output) s.output->Pump();
}

}  // namespace engine
