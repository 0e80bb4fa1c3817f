/*
 * Keeps one validity flag per input field and lets send be pressed only while both are true. Each
 * field's change handler updates its own flag and then calls RefreshStatus, which sets the
 * button's state and look together.
 */
#include "frontend/DialogSendMessage.h"

#include "framework/MyAssetManager.h"

void DialogSendMessage::Start() {
    BaseGameDialog::Start();
    if (btnSend && !btnSendImg) btnSendImg = btnSend->GetComponent<engine::Image>();
    isEmailValid = false;
    isMessageValid = false;
    if (inputMessage) inputMessage->autocorrection = true;
    RefreshStatus();
}

void DialogSendMessage::OnBtnSendClicked() {
    OnCloseClicked(std::string("true"));
}

void DialogSendMessage::OnBtnCloseClicked() {
    OnCloseClicked(std::string("true"));
}

void DialogSendMessage::OnEmailFieldChange(const std::string& value) {
    isEmailValid = !value.empty() && value.find('@') != std::string::npos;
    RefreshStatus();
}

void DialogSendMessage::OnMessageFieldChange(const std::string& value) {
    isMessageValid = !value.empty();
    RefreshStatus();
}

void DialogSendMessage::RefreshStatus() {
    const bool ready = isEmailValid && isMessageValid;
    if (btnSend) btnSend->SetInteractable(ready);
    // A null material gives the image its normal look back; the grayscale one marks send as
    // disabled.
    if (btnSendImg) btnSendImg->material = ready ? nullptr : MyAssetManager::Get2DGrayScale();
}
