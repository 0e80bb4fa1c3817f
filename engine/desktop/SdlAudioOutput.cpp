#include "engine/desktop/SdlAudioOutput.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/core/Log.h"

namespace engine::desktop {

namespace {

// ALSA writes every failed step of a device open to stderr (a dozen lines when there is no
// card); SDL reports the failure itself. While the device opens, ALSA's error printer is
// replaced by one that drops them.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* fmt, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

extern "C" void DropAlsaError(const char*, int, const char*, int, const char*, ...) {}

class QuietAlsa {
public:
    // Only when SDL has loaded ALSA already (it is the driver about to open).
    QuietAlsa() {
        lib_ = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
        if (lib_)
            set_ = reinterpret_cast<AlsaSetErrorHandler>(dlsym(lib_, "snd_lib_error_set_handler"));
        if (set_) set_(&DropAlsaError);
    }
    ~QuietAlsa() {
        if (set_) set_(nullptr);  // ALSA's own printer again
        if (lib_) dlclose(lib_);
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    void* lib_ = nullptr;
    AlsaSetErrorHandler set_ = nullptr;
};

}  // namespace

SdlAudioOutput::~SdlAudioOutput() {
    Stop();
}

bool SdlAudioOutput::Start(AudioStream& stream) {
    Stop();
    {
        std::lock_guard lock(mutex_);
        stream_ = &stream;
        state_ = State::Opening;
    }
    opener_ = std::thread([this] { Open(); });
    return true;
}

void SdlAudioOutput::Open() {
    // SDL_AudioInit rather than SDL_InitSubSystem: it leaves SDL's subsystem counts (and the
    // event queue, which the main thread runs) alone, so it may run beside the frame loop.
    std::string error;
    uint32_t device = 0;
    const bool init = SDL_AudioInit(nullptr) == 0;
    std::string driver;
    if (!init) {
        error = SDL_GetError();
    } else {
        const char* d = SDL_GetCurrentAudioDriver();
        driver = d ? d : "";
        SDL_AudioSpec want{};
        want.freq = stream_->sampleRate();
        want.format = AUDIO_F32SYS;
        want.channels = static_cast<Uint8>(stream_->channels());
        want.samples = 1024;
        want.callback = &SdlAudioOutput::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        {
            std::optional<QuietAlsa> quiet;
            if (driver == "alsa") quiet.emplace();
            device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        }
        if (device == 0) {
            error = SDL_GetError();
            SDL_AudioQuit();
        }
    }
    if (device == 0) {
        Log::Warning("audio: no sound device (" + error + "); the game plays silently");
    } else {
        Log::Info("audio: SDL device open (" + driver + ")");
        SDL_PauseAudioDevice(device, 0);
    }
    {
        std::lock_guard lock(mutex_);
        device_ = device;
        audioInit_ = device != 0;
        driver_ = device != 0 ? driver : "";
        state_ = device != 0 ? State::Open : State::Failed;
    }
    opened_.notify_all();
}

void SdlAudioOutput::Stop() {
    if (opener_.joinable()) opener_.join();
    uint32_t device = 0;
    bool audioInit = false;
    {
        std::lock_guard lock(mutex_);
        device = device_;
        audioInit = audioInit_;
        device_ = 0;
        audioInit_ = false;
        driver_.clear();
        state_ = State::Stopped;
    }
    // Returns once the audio thread has left the callback.
    if (device != 0) SDL_CloseAudioDevice(device);
    if (audioInit) SDL_AudioQuit();
    stream_ = nullptr;
}

void SdlAudioOutput::Pump() {
    if (stream_ && state() == State::Failed) stream_->Clear();
}

SdlAudioOutput::State SdlAudioOutput::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

bool SdlAudioOutput::WaitUntilOpen() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return state_ != State::Opening; });
    return state_ == State::Open;
}

std::string SdlAudioOutput::driver() const {
    std::lock_guard lock(mutex_);
    return driver_;
}

void SdlAudioOutput::Callback(void* userdata, uint8_t* bytes, int length) {
    auto* self = static_cast<SdlAudioOutput*>(userdata);
    // stream_ is set before the device opens and cleared only after it has closed.
    AudioStream* stream = self->stream_;
    if (!stream || length <= 0) {
        std::memset(bytes, 0, static_cast<size_t>(std::max(length, 0)));
        return;
    }
    const size_t frames = static_cast<size_t>(length) / (sizeof(float) * stream->channels());
    stream->PullClocked(reinterpret_cast<float*>(bytes), frames);
    self->pulled_ += frames;
}

}  // namespace engine::desktop
