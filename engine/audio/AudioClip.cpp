/*
 * Makes sound clips held in memory as interleaved floats, where a sample sits at frame * channels
 * + channel. Create checks the layout and sizes the storage; Tone and FromWav call it and then
 * fill data_, and Load passes resource bytes on to FromWav. Failures come back as null. Later
 * access is by frame, in blocks or through an interpolated lookup.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/io/Resources.h"

namespace engine {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels,
                                             int frequency) {
    // A negative length is ruled out before the cast could turn it into a huge count, and the
    // product is taken in size_t so it does not overflow int. Zero frames give an empty clip.
    if (lengthSamples < 0 || channels < 1 || channels > kMaxChannels || frequency < kMinFrequency ||
        frequency > kMaxFrequency || static_cast<size_t>(lengthSamples) * channels > kMaxSamples)
        return nullptr;
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->frames_ = lengthSamples;
    c->channels_ = channels;
    c->frequency_ = frequency;
    c->data_.assign(static_cast<size_t>(lengthSamples) * channels, 0.0f);
    return c;
}

std::shared_ptr<AudioClip> AudioClip::Tone(std::string name, float hz, float seconds,
                                           float amplitude, int frequency) {
    if (!(seconds >= 0) || !std::isfinite(seconds)) return nullptr;
    auto c =
        Create(std::move(name), static_cast<int>(std::lround(seconds * frequency)), 1, frequency);
    if (!c) return nullptr;
    // Radians per frame: 441 Hz at 44100 gives 2 pi / 100, one cycle in 100 frames. Multiplying by
    // i instead of adding up steps keeps rounding errors from piling up.
    const double step = 2 * 3.14159265358979323846 * hz / frequency;
    for (int i = 0; i < c->frames_; ++i)
        c->data_[i] = amplitude * static_cast<float>(std::sin(step * i));
    return c;
}

namespace {
uint32_t U32(const uint8_t* p) {
    // Built byte by byte, so the host's byte order and the pointer's alignment do not matter.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromWav(const uint8_t* data, size_t size, std::string name,
                                              std::string* error) {
    auto fail = [&](const char* why) -> std::shared_ptr<AudioClip> {
        if (error) *error = std::string("wav: ") + why;
        return nullptr;
    };
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 ||
        std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail("not a RIFF WAVE file");
    int format = 0, channels = 0, rate = 0, bits = 0;
    bool haveFmt = false;
    const uint8_t* pcm = nullptr;
    size_t pcmSize = 0;
    size_t pos = 12;
    while (pos + 8 <= size) {
        const uint8_t* chunk = data + pos;
        size_t len = U32(chunk + 4);
        size_t body = pos + 8;
        // The loop condition keeps body within size, so this subtraction cannot wrap, whereas body
        // + len might with a 32-bit size_t.
        if (len > size - body) {
            // A data chunk cut short (or of unknown length) still gives what is there.
            if (std::memcmp(chunk, "data", 4) == 0)
                len = size - body;
            else
                return fail("chunk runs past the end");
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (len < 16) return fail("short format chunk");
            format = U16(data + body);
            channels = U16(data + body + 2);
            rate = static_cast<int>(std::min<uint32_t>(U32(data + body + 4), 1u << 30));
            bits = U16(data + body + 14);
            if (format == 0xFFFE && len >= 26) format = U16(data + body + 24);  // extensible
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Only noted here and decoded after the loop, so the format chunk may come later; a
            // second data chunk replaces the first.
            pcm = data + body;
            pcmSize = len;
        }
        // Chunks are padded to even length: one of 5 bytes advances by 6.
        pos = body + len + (len & 1);
    }
    if (!haveFmt) return fail("no format chunk");
    if (!pcm) return fail("no data chunk");
    bool isFloat = format == 3 && bits == 32;
    bool isPcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!isFloat && !isPcm) return fail("unsupported sample format");
    if (channels < 1 || channels > kMaxChannels) return fail("unsupported channel count");
    if (rate < kMinFrequency || rate > kMaxFrequency) return fail("unsupported sample rate");
    const size_t bytes = static_cast<size_t>(bits / 8);
    // Division drops a partial last frame: 10 bytes of 16-bit stereo give 2 frames and leave 2
    // bytes unread.
    const size_t frames = pcmSize / (bytes * channels);
    if (frames * channels > kMaxSamples) return fail("too long");
    auto clip = Create(std::move(name), static_cast<int>(frames), channels, rate);
    if (!clip) return fail("bad layout");
    const uint8_t* p = pcm;
    for (size_t i = 0; i < frames * channels; ++i, p += bytes) {
        float v = 0;
        if (isFloat) {
            uint32_t u = U32(p);
            std::memcpy(&v, &u, 4);
            // The clamp would let NaN through; infinities become silence as well, not full scale.
            if (!std::isfinite(v)) v = 0;
            v = std::clamp(v, -1.0f, 1.0f);
        } else if (bits == 8) {
            v = (p[0] - 128) / 128.0f;
        } else if (bits == 16) {
            v = static_cast<int16_t>(U16(p)) / 32768.0f;
        } else if (bits == 24) {
            // The three bytes go into the top of the word so the right shift by 8 carries the sign
            // down: FF FF FF becomes -1, not 16777215.
            int32_t s =
                static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (uint32_t(p[2]) << 24)) >> 8;
            v = s / 8388608.0f;
        } else {
            v = static_cast<float>(static_cast<int32_t>(U32(p)) / 2147483648.0);
        }
        clip->data_[i] = v;
    }
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& resourceName) {
    auto bytes = Resources::LoadBytes(resourceName);
    if (!bytes) return nullptr;
    auto slash = resourceName.find_last_of('/');
    std::string err;
    auto clip =
        FromWav(bytes->data(), bytes->size(),
                slash == std::string::npos ? resourceName : resourceName.substr(slash + 1), &err);
    if (!clip) Log::Warning("sound resource '" + resourceName + "': " + err);
    return clip;
}

bool AudioClip::SetData(const std::vector<float>& data, int offsetSamples) {
    // Data has to be whole frames, and a refused call leaves the clip untouched. The offset counts
    // frames: 10 in a stereo clip starts at index 20.
    if (offsetSamples < 0 || data.size() % channels_ != 0) return false;
    size_t start = static_cast<size_t>(offsetSamples) * channels_;
    if (start + data.size() > data_.size()) return false;
    std::copy(data.begin(), data.end(), data_.begin() + start);
    return true;
}

bool AudioClip::GetData(std::vector<float>& data, int offsetSamples) const {
    // The size the caller gave the vector decides how much is read; it is not resized.
    if (offsetSamples < 0 || data.size() % channels_ != 0) return false;
    size_t start = static_cast<size_t>(offsetSamples) * channels_;
    if (start + data.size() > data_.size()) return false;
    std::copy(data_.begin() + start, data_.begin() + start + data.size(), data.begin());
    return true;
}

float AudioClip::SampleAt(double frame, int channel) const {
    if (frame < 0 || frames_ == 0 || channel < 0 || channel >= channels_) return 0;
    size_t i0 = static_cast<size_t>(frame);
    if (i0 >= static_cast<size_t>(frames_)) return 0;
    float t = static_cast<float>(frame - i0);
    float a = data_[i0 * channels_ + channel];
    // Past the last frame the neighbour is silence, so a last sample of 0.8 read half a frame
    // later gives 0.4.
    float b = i0 + 1 < static_cast<size_t>(frames_) ? data_[(i0 + 1) * channels_ + channel] : 0.0f;
    return a + (b - a) * t;
}

}  // namespace engine
