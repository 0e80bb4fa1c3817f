#pragma once

#include <string>

#include "engine/core/Object.h"
#include "framework/BaseGameDialog.h"

class DialogControllerMapping;

// A picker that binds a button chosen by its name on the remapping dialog it serves.
class DialogControllerButtonSelection : public BaseGameDialog {
public:
    engine::Ref<DialogControllerMapping> dialogControllerMapping;

    void SelectButton(const std::string& name);
};
