#pragma once

#include "engine/core/Component.h"

// Sizes its object's image to the image's natural size, keeping its aspect ratio.
class GameLogo_AutoSetNativeSize : public engine::Component {
public:
    void Start() override;
};
