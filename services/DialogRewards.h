#pragma once

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "framework/BaseGameDialog.h"

class InGameAdsFeature;
namespace engine {
class Button;
}

// The in-game rewards dialog, opened by the pause menu with "": one row per reward button of
// the play scene's rewards feature, each offering its reward when pressed, with controller
// navigation across the rows (wrapping) and to the close and information buttons.
class DialogRewards : public BaseGameDialog {
public:
    engine::Ref<InGameAdsFeature> inGameAdsFeature;
    // A row: a text (the reward's name) and a button with a child "Image" (its picture).
    engine::Prefab rowTemplate;
    engine::Ref<engine::GameObject> listButtons;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> infoButton;

    void OnLoaded(const std::string& data) override;
    // The notes on the rewards, in a confirmation without a header.
    void OnInfoClicked();

    // The rows made from the configuration, in position order.
    const std::vector<engine::Ref<engine::GameObject>>& rows() const { return rows_; }

private:
    void BuildRows(const std::string& config);
    void SetNavigation();
    std::vector<engine::Ref<engine::GameObject>> rows_;
    std::vector<engine::Ref<engine::Button>> rowButtons_;
};
