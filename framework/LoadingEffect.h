#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Image.h"

// The loading spinner: shows its frames in turn every 0.2 s from the moment it is enabled.
class LoadingEffect : public engine::Component {
public:
    static constexpr float kFrameSeconds = 0.2f;

    engine::Ref<engine::Image> _image;
    std::vector<std::shared_ptr<engine::Sprite>> _sprite;
    int _index = 0;

    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowNextFrame();
    engine::RoutineId routine_ = 0;
};
