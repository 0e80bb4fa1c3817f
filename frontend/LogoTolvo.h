#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace engine {
class VideoPlayer;
}

// The first scene's component: plays the publisher's logo clip while "Splash" loads with its
// activation held, then lets it activate with no fade. A clip that has not ended within its
// length plus 2 s (10 s when its length is unknown, or it never prepared) is treated as ended.
class LogoTolvo : public engine::Component {
public:
    static constexpr const char* kNextScene = "Splash";
    static constexpr double kEndGraceSeconds = 2;
    static constexpr double kUnknownLengthLimit = 10;

    engine::Ref<engine::GameObject> _gobjShowLog;
    engine::Ref<engine::VideoPlayer> _videoPlayer;
    std::string countryCode = "US";

    const std::shared_ptr<engine::AsyncOperation>& loadSceneOperation() const {
        return _loadSceneOperation;
    }
    bool videoEnded() const { return ended_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnVideoEnd();

private:
    double Limit() const;
    std::shared_ptr<engine::AsyncOperation> _loadSceneOperation;
    engine::Event<engine::VideoPlayer*>::Id listener_ = 0;
    double elapsed_ = 0;
    bool ended_ = false;
};
