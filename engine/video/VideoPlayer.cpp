/*
 * Plays a clip as a series of sprites put on an Image, driven by game time. Prepare loads the
 * clip, and isPrepared turns true at once or after a set delay. Update then adds the elapsed time
 * to time_, derives the frame number from it and hands that to Show; while preparation is pending
 * it leaves time_ alone. Scripts and delays are shared by all players and looked up by url in
 * Prepare, so they must be set before it.
 */
#include "engine/video/VideoPlayer.h"

#include <filesystem>
#include <map>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gfx/ImageConversion.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "engine/ui/Image.h"

namespace engine {

namespace {

constexpr size_t kMaxFrames = 4096;

std::map<std::string, VideoPlayer::Script>& Scripts() {
    static std::map<std::string, VideoPlayer::Script> scripts;
    return scripts;
}

std::map<std::string, double>& PrepareDelays() {
    static std::map<std::string, double> delays;
    return delays;
}

// A name on disk when it is a path that exists there, else a resource name.
std::optional<std::vector<uint8_t>> ReadNamed(const std::string& name) {
    if (std::filesystem::path(name).is_absolute()) return Files::ReadAll(name);
    return Resources::LoadBytes(name);
}

}  // namespace

std::shared_ptr<VideoClip> VideoClip::Load(const std::string& url) {
    if (url.empty()) return nullptr;
    const auto text = ReadNamed(url + ".clip");
    if (!text) return nullptr;
    std::istringstream in(std::string(text->begin(), text->end()));
    std::string word;
    auto clip = std::make_shared<VideoClip>();
    // The rate has to be above 0 for frame times to make sense, and one over 240 is refused as
    // well.
    if (!(in >> word >> clip->fps) || word != "fps" || !(clip->fps > 0) || clip->fps > 240)
        return nullptr;
    const std::string folder = std::filesystem::path(url).parent_path().generic_string();
    std::string frame;
    while (in >> frame) {
        // A clip with more frames is refused whole, not cut short.
        if (clip->frames.size() >= kMaxFrames) return nullptr;
        const auto bytes = ReadNamed(folder.empty() ? frame : folder + "/" + frame);
        if (!bytes) return nullptr;
        auto texture = Texture2D::Create(1, 1);
        if (!ImageConversion::LoadImage(*texture, *bytes)) return nullptr;
        auto sprite = Sprite::FromTexture(texture);
        if (!sprite) return nullptr;
        clip->frames.push_back(std::move(sprite));
    }
    if (clip->frames.empty()) return nullptr;
    return clip;
}

void VideoPlayer::SetScript(const std::string& url, Script script) {
    Scripts()[url] = script;
}

void VideoPlayer::SetPrepareDelay(const std::string& url, double seconds) {
    PrepareDelays()[url] = seconds;
}

void VideoPlayer::ClearScripts() {
    Scripts().clear();
    PrepareDelays().clear();
}

void VideoPlayer::Prepare() {
    // A pending delay counts as begun, so repeated calls do not restart it. A failed load sets
    // neither value, and the next call tries again.
    if (prepared_ || readyAt_ >= 0) return;
    auto it = Scripts().find(url);
    script_ = it == Scripts().end() ? Script::Normal : it->second;
    if (script_ == Script::NeverPrepares) return;
    if (!clip_) clip_ = VideoClip::Load(url);
    if (!clip_) {
        Log::Warning("VideoPlayer: cannot read the clip '" + url + "'");
        return;
    }
    if (auto delay = PrepareDelays().find(url); delay != PrepareDelays().end()) {
        readyAt_ = Time::time() + delay->second;
        return;
    }
    prepared_ = true;
}

bool VideoPlayer::isPrepared() const {
    // The flag is set by the first query after the delay, hence mutable. With a delay of 2 s asked
    // for at time 10, the answer is false until 12.
    if (!prepared_ && readyAt_ >= 0 && Time::time() >= readyAt_) prepared_ = true;
    return prepared_;
}

double VideoPlayer::length() const {
    return isPrepared() && clip_ ? clip_->length() : 0;
}

void VideoPlayer::Play() {
    Prepare();
    playing_ = true;
    ended_ = false;
    if (isPrepared() && frame_ < 0) Show(0);
}

void VideoPlayer::Stop() {
    // The clip stays loaded and prepared, and the Image keeps its last sprite. A frame_ of -1 lets
    // the next Play show frame 0 again.
    playing_ = false;
    time_ = 0;
    frame_ = -1;
}

void VideoPlayer::SetDirectAudioMute(int track, bool mute) {
    if (track < 0) return;
    // Muting track 2 first makes three entries, with the skipped tracks 0 and 1 unmuted.
    if (static_cast<size_t>(track) >= mutes_.size()) mutes_.resize(track + 1, false);
    mutes_[track] = mute;
}

bool VideoPlayer::GetDirectAudioMute(int track) const {
    return track >= 0 && static_cast<size_t>(track) < mutes_.size() && mutes_[track];
}

void VideoPlayer::Start() {
    if (playOnAwake) Play();
}

void VideoPlayer::Update() {
    if (!playing_ || !isPrepared() || !clip_) return;
    time_ += Time::deltaTime();
    const int count = static_cast<int>(clip_->frames.size());
    // Rounds down: at 10 fps, 0.57 s gives frame 5, and a clip of 20 frames is over once time_
    // reaches 2 s.
    int frame = static_cast<int>(time_ * clip_->fps);
    if (script_ == Script::NeverEnds) {
        Show(frame % count);
        return;
    }
    if (frame < count) {
        Show(frame);
        return;
    }
    if (isLooping) {
        // Keeps the overshoot so that loops do not drift: 2.05 s into a 2 s clip goes on from
        // 0.05.
        time_ -= clip_->length();
        Show(0);
    } else {
        Show(count - 1);
        playing_ = false;
    }
    if (!ended_ || isLooping) {
        ended_ = true;
        // Comes after the state is settled, so a Play or Stop made by a listener is not
        // overwritten.
        loopPointReached.Invoke(this);
    }
}

void VideoPlayer::Show(int frame) {
    if (frame == frame_ || !clip_) return;
    frame_ = frame;
    Image* image = target ? target.get() : GetComponent<Image>();
    if (image) image->sprite = clip_->frames[frame];
}

}  // namespace engine
