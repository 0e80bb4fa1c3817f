#pragma once

#include <functional>
#include <string>

#include "engine/core/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"
#include "framework/MyKGUIButton.h"

// Offline: remembers `onRetryCallback` as the network retry and opens the no-internet dialog,
// whose "try again" runs it once the reachability check has answered.
void ShowConnectionError(std::function<void(bool)> onRetryCallback);

// Opens an https link in the external browser; anything else is refused with a log line.
void OpenExternalLink(const std::string& url);

// The title's legal lines with the privacy, terms and credits buttons; the FAQ is hidden.
class DialogInformation : public BaseGameDialog {
public:
    engine::Prefab _prefabDialogCredit;
    engine::Ref<engine::Button> _btnFAQ, _btnTermOfService, _btnPrivacyPolicy, _btnCredits;
    engine::Ref<MyClasses::MyKGUIButton> _btnFps, _btnConsume;  // hidden
    engine::Ref<engine::Text> _textLegal;

    void Start() override;
    void OnBtnCreditsClicked();
    void OnBtnPrivacyPolicyPolicyClicked(bool isConnected = true);
    void OnBtnTermsOfServiceClicked(bool isConnected = true);
    void OnBtnFAQClicked(bool isConnected = true);
};
