#pragma once

#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"

// Two localised texts from a JSON object with the keys "title" and "content" (each optional);
// empty data or data that is not such an object keeps the template's texts.
class DialogMultiHowTo : public BaseGameDialog {
public:
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> contentText;

    void OnLoaded(const std::string& data) override;
};
