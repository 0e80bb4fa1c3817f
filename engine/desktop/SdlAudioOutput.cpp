#include "engine/desktop/SdlAudioOutput.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"

namespace engine::desktop {

namespace {

extern "C" void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA's library writes its own lines to stderr when it finds no sound card; the outcome is
// reported once through the log instead. SDL opens the same library later; it stays loaded.
void QuietAlsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&IgnoreAlsaMessage);
}

}  // namespace

SdlAudioOutput::~SdlAudioOutput() {
    Stop();
}

bool SdlAudioOutput::Start(AudioStream& stream) {
    Stop();
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("audio: SDL audio did not start: ") + SDL_GetError());
        return false;
    }
    subsystem_ = true;
    stream_ = &stream;
    SDL_AudioSpec want{};
    want.freq = stream.sampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(stream.channels());
    want.samples = 1024;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        Log::Info(std::string("audio: no SDL audio device: ") + SDL_GetError());
        stream_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return false;
    }
    const char* drv = SDL_GetCurrentAudioDriver();
    driver_ = drv ? drv : "";
    Log::Info("audio: SDL device open (" + driver_ + ")");
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioOutput::Stop() {
    if (device_ != 0) {
        // Returns once the audio thread has left the callback.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    stream_ = nullptr;
    driver_.clear();
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

void SdlAudioOutput::Callback(void* userdata, uint8_t* bytes, int length) {
    auto* self = static_cast<SdlAudioOutput*>(userdata);
    AudioStream* stream = self->stream_;
    if (!stream || length <= 0) {
        std::memset(bytes, 0, static_cast<size_t>(std::max(length, 0)));
        return;
    }
    const size_t frames = static_cast<size_t>(length) / (sizeof(float) * stream->channels());
    stream->Pull(reinterpret_cast<float*>(bytes), frames);
    self->pulled_ += frames;
}

}  // namespace engine::desktop
