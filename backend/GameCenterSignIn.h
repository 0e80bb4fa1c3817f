#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"

// The other mobile platform's sign-in button: as GoogleSignIn, with a processing dialog while
// the platform answers and a notice when it has not answered 5 s after the press.
class GameCenterSignIn : public engine::Component {
public:
    static constexpr float kCheckCallbackSeconds = 5;
    // The processing text of the loading dialog.
    static constexpr const char* kProcessingKey = "_DIALOG_LOADING";

    engine::Ref<engine::GameObject> signedObj;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Text> text;
    engine::Ref<BaseGameDialog> dialogSettings;
    std::vector<std::shared_ptr<engine::Sprite>> colorStates;
    bool isUpdate = false;

    void OnEnable() override;
    void Update() override;
    void OnButtonClick(bool isConnected);
    void UpdateButtonName(bool isSigned);
    void checkCallbackFromGameCenter();
    bool IsCheckScheduled() const { return checkRoutine_ != 0 && IsRoutineRunning(checkRoutine_); }

private:
    void CancelCheck();
    engine::RoutineId checkRoutine_ = 0;
};
