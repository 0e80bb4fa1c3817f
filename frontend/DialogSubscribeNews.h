#pragma once

#include <string>

#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"
#include "framework/FrameworkSeams.h"

// The newsletter sign-up dialog. The OK button hands a valid address to onSubscribe; an
// invalid one shows "_SUBSCRIBE_NEWS_EMAIL_INVALID". The close button closes every dialog
// that may be closed indirectly, then calls closeAction with "".
class DialogSubscribeNews : public BaseGameDialog, public ISubscribeDialog {
public:
    // The address as typed (the text of the input field).
    engine::Ref<engine::Text> emailInputField;
    engine::Ref<engine::Text> txtError;
    TextAction onSubscribe;

    void SetOnSubscribe(TextAction action) override { onSubscribe = std::move(action); }

    void OnButtonOkClicked();
    void OnCloseAllDialog();
    // The first "@" at an index above 0 and a "." after it.
    static bool IsValidEmail(const std::string& email);
};
