#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

// Prepares controller navigation for each screen or dialog that becomes the current one.
class ControlNavigationHandler : public engine::Component {
public:
    static ControlNavigationHandler* Instance() { return _instance.get(); }

    // Makes `state` the current screen or dialog of controller navigation.
    void SetNewStateName(engine::GameObject* state);

    void Awake() override;

    engine::Ref<engine::GameObject> currentState;

private:
    static inline engine::Ref<ControlNavigationHandler> _instance;
};
