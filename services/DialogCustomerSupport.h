#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/core/Math.h"
#include "engine/ui/ImmediateGui.h"
#include "framework/BaseGameDialog.h"

namespace engine {
class Texture2D;
}

// A dialog with a help-centre link and a "Create Request" button over the help-centre page.
// The help centre opens the help desk's category page in the web view (the no-internet
// dialog with a retry when offline); once the page has loaded, a "Create Request" button is
// drawn over it, which closes the web view and runs the create-request action.
class DialogCustomerSupport : public BaseGameDialog {
public:
    std::shared_ptr<engine::Texture2D> _textureCreateRequest;
    std::shared_ptr<engine::Texture2D> _textureFocusedCreateRequest;
    // Beyond the logging facade these do nothing.
    std::function<void()> createRequestAction;
    std::function<void()> myTicketsAction;

    engine::Rect buttonRect;
    std::optional<engine::GUIStyle> buttonStyle;

    // The help desk's category page.
    static std::string HelpCenterLink();

    void OnHelpCenterClicked();
    void OnCreateRequestClicked();
    void OnMyTicketsClicked();
    // The web view's GUI action while the help centre shows.
    void DrawCreateRequest();

    void Awake() override;
};
