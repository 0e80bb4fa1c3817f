#pragma once

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"
#include "framework/BaseGameDialog.h"

// The message form (no code opens it): send is interactable only with an address holding "@"
// and a message; send and close both close it with "true" and send nothing.
class DialogSendMessage : public BaseGameDialog {
public:
    engine::Ref<engine::Toggle> tgTOLVOUpdates;  // not read
    engine::Ref<engine::Button> btnSend;
    engine::Ref<engine::InputField> inputEmail, inputMessage;
    engine::Ref<engine::Image> btnSendImg;
    bool isEmailValid = false;
    bool isMessageValid = false;

    void Start() override;
    void OnBtnSendClicked();
    void OnBtnCloseClicked();
    void OnEmailFieldChange(const std::string& value);
    void OnMessageFieldChange(const std::string& value);
    void RefreshStatus();
};
