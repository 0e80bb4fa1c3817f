#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class MyImageLoader;

// The chosen title's logo on the main menu: "Logo/logo{n}", n = GameConfigs::indexGame() + 1.
class MainMenuLogoLocalizer : public engine::Component {
public:
    engine::Ref<MyImageLoader> mainMenuLogo;

    void Start() override;
};
