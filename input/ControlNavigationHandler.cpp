#include "input/ControlNavigationHandler.h"

#include "engine/core/World.h"

void ControlNavigationHandler::Awake() {
    engine::DontDestroyOnLoad(gameObject());
    _instance = engine::Ref<ControlNavigationHandler>(this);
}

void ControlNavigationHandler::SetNewStateName(engine::GameObject* state) { currentState = engine::Ref<engine::GameObject>(state); }
