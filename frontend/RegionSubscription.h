#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

class DialogSubscribeNews;

// The main menu's newsletter region: the sign-up button, the newsletter dialog and the
// sign-up request.
class RegionSubscription : public engine::Component {
public:
    // The sign-up button.
    engine::Ref<engine::GameObject> _btnSignUp;
    // The newsletter dialog opened last.
    engine::Ref<DialogSubscribeNews> dialogSubscribe;

    // Shows the sign-up button exactly when the player is not under age.
    void UpdateSignUpButtonVisibility();
    // Offline: the no-internet dialog, whose retry presses again. Online: the newsletter
    // dialog. `data` is not used.
    void OnBtnSignUpPressed(const std::string& data);
    // Sends the valid address, escaped, under a spinner.
    void OnSubscribe(const std::string& data);
    // The request's answers: success closes the newsletter dialog and stops offering it; a
    // failure shows its first text and leaves the dialog open.
    void OnSucceedSubscribeNews(const std::string& status);
    void OnFailSubscribeNews(const std::string& title, const std::string& detail);

    // The address as sent: a URL component with every "." as "%2E".
    static std::string EscapeMail(const std::string& mail);
};
