/*
 * Delays button capture after the prompt opens, then closes the prompt on a click or when told
 * that loading has finished. Data without "showbuttondelay" schedules no capture.
 */
#include "input/DialogButtonRecognition.h"

#include "input/ControlNavigationHandler.h"
#include "input/GameInputController.h"

void DialogButtonRecognition::OnLoaded(const std::string& data) {
    BaseGameDialog::OnLoaded(data);
    if (!DataHas(data, "showbuttondelay")) return;
    // The number after "=" is the delay the template asks for; the capture waits the same
    // half second whatever it says.
    engine::Ref<DialogButtonRecognition> self(this);
    // The prompt may be closed within the delay, so the callback tests its reference first.
    Invoke(
        [self] {
            if (self) self->EnableMapping();
        },
        kCaptureDelay);
}

void DialogButtonRecognition::EnableMapping() {
    if (auto* input = GameInputController::instance()) input->isEnableUpdate = true;
}

void DialogButtonRecognition::SetActiveButton(bool active) {
    // Toggles the text's parent, so the whole button changes and not just its caption.
    if (txtButtonDone && txtButtonDone->gameObject()->parent())
        txtButtonDone->gameObject()->parent()->SetActive(active);
    if (auto* nav = ControlNavigationHandler::Instance()) nav->SetNewStateName(gameObject());
}

void DialogButtonRecognition::OnButtonClicked() {
    // Runs a local copy, which stays valid even if the callback replaces the member.
    if (auto action = loadingCancelAction) action("cancel");
    OnCloseClicked(std::string("true"));
}

void DialogButtonRecognition::FinishedLoading(const std::string&) {
    OnCloseClicked(std::string("true"));
}
