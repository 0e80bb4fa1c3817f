#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

// Writes the main table's text of a key set on the component to its label, once, on wake.
class LocalizedText : public engine::Component {
public:
    std::string keyValue;
    engine::Ref<engine::Text> text;

    void LocalizeText(const std::string& key);
    void Awake() override;
};
