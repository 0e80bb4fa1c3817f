#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace engine {

class Image;
class Sprite;

// A packaged clip: PNG frames shown at a fixed rate. A clip named N is described by the text
// file N + ".clip" (a resource name, or a path on disk): a first line "fps <rate>" and then
// one frame image per line, named relative to the description's folder.
struct VideoClip {
    double fps = 0;
    std::vector<std::shared_ptr<Sprite>> frames;
    double length() const { return fps > 0 ? frames.size() / fps : 0; }
    // Null when the description or any frame is missing or malformed.
    static std::shared_ptr<VideoClip> Load(const std::string& url);
};

// Plays a clip onto the Image of its object (or `target`). Prepare reads the clip; Play
// starts it (preparing first when needed) and shows one frame per 1 / fps of game time;
// loopPointReached fires once at the end (every pass with isLooping).
class VideoPlayer : public Component {
public:
    // What tests make a clip do in place of its frames.
    enum class Script { Normal, NeverPrepares, NeverEnds };
    static void SetScript(const std::string& url, Script script);
    // A clip that takes `seconds` of game time from Prepare to being prepared.
    static void SetPrepareDelay(const std::string& url, double seconds);
    static void ClearScripts();

    std::string url;
    bool isLooping = false;
    bool playOnAwake = false;
    Ref<Image> target;
    Event<VideoPlayer*> loopPointReached;

    void Prepare();
    bool isPrepared() const;
    bool isPlaying() const { return playing_; }
    void Play();
    void Stop();
    // The clip's length in seconds; 0 while unknown (not prepared).
    double length() const;
    double time() const { return time_; }
    int frame() const { return frame_; }
    void SetDirectAudioMute(int track, bool mute);
    bool GetDirectAudioMute(int track) const;

    void Start() override;
    void Update() override;

private:
    void Show(int frame);
    std::shared_ptr<VideoClip> clip_;
    Script script_ = Script::Normal;
    mutable bool prepared_ = false;
    double readyAt_ = -1;  // game time at which a delayed preparation is done; -1: none
    bool playing_ = false;
    bool ended_ = false;
    double time_ = 0;
    int frame_ = -1;
    std::vector<bool> mutes_;
};

}  // namespace engine
