/*
 * Spawns the button-swap window under the settings window's object and, on close, saves through
 * the input controller before destroying that window.
 */
#include "input/SettingsWindow.h"

#include "engine/core/World.h"
#include "input/GameInputController.h"

void SettingsWindow::OnClickControlSetting() {
    if (controlSettingsWindowTemplate)
        engine::Instantiate(controlSettingsWindowTemplate, gameObject());
}

void ControlSettingsWindow::OnClickClose() {
    if (auto* input = GameInputController::instance()) input->SaveInputSettings();
    engine::Destroy(gameObject());
}
