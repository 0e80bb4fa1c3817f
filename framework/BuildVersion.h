/*
 * Looks up the text label on its own object at start, then empties and centres it; without a label
 * it does nothing.
 */
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

// Clears the version label it sits on, centred.
class buildVersion : public engine::Component {
public:
    engine::Ref<engine::Text> versionLabel;

    void Start() override {
        versionLabel = engine::Ref<engine::Text>(GetComponent<engine::Text>());
        if (!versionLabel) return;
        versionLabel->alignment = engine::TextAnchor::MiddleCenter;
        versionLabel->text = "";
    }
};
