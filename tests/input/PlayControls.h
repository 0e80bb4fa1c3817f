#pragma once

// The play scene's controls canvas (d-pad and ten buttons) and its layout manager, set up as
// the scene does it, for tests of the stored layout.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "input/ControlLayoutManager.h"
#include "input/DPadControl.h"
#include "input/TouchButtonControl.h"
#include "input/TouchControlManager.h"

namespace input_test {

struct PlayControls {
    engine::GameObject* canvas = nullptr;
    DPadControl* dpad = nullptr;
    TouchButtonControl* buttons[10] = {};  // A, B, C, X, Y, Z, C1, C2, C3, START
    ControlLayoutManager* layout = nullptr;

    // `touchManager`: a TouchControlManager too, as the scene has one.
    void Build(bool touchManager = false) {
        canvas = engine::GameObject::Create("ControlsCanvas");
        canvas->AddComponent<engine::Canvas>();
        dpad = Control<DPadControl>("dpad");
        dpad->_controlPath = "<Gamepad>/dpad";
        const char* names[] = {"btn_a", "btn_b",  "btn_c",  "btn_x",  "btn_y",
                               "btn_z", "btn_c1", "btn_c2", "btn_c3", "btn_start"};
        for (int i = 0; i < 10; ++i) {
            buttons[i] = Control<TouchButtonControl>(names[i]);
            buttons[i]->_controlPath = "<Gamepad>/buttonSouth";
        }
        if (touchManager)
            engine::GameObject::Create("TouchControlManager")->AddComponent<TouchControlManager>();
        auto* go = engine::GameObject::Create("Layout");
        go->SetActive(false);
        layout = go->AddComponent<ControlLayoutManager>();
        layout->_canvasControl = canvas->GetComponent<engine::Canvas>();
        layout->_dPad = dpad;
        engine::Ref<TouchButtonControl>* slots[] = {
            &layout->_btnA, &layout->_btnB,  &layout->_btnC,  &layout->_btnX,  &layout->_btnY,
            &layout->_btnZ, &layout->_btnC1, &layout->_btnC2, &layout->_btnC3, &layout->_btnStart};
        for (int i = 0; i < 10; ++i) *slots[i] = buttons[i];
        go->SetActive(true);
    }

    // A control that wakes disabled, as the scene's own do until the layout enables them.
    template <class T>
    T* Control(const std::string& name) {
        auto* go = engine::GameObject::Create(name, canvas);
        go->SetActive(false);
        auto* c = go->AddComponent<T>();
        c->SetEnabled(false);
        go->SetActive(true);
        return c;
    }
};

}  // namespace input_test
