#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "framework/MyLocalizationManager.h"

// Localises the label it sits on: the label's text as first seen is the key; the text comes
// from one of three sources, with prefix and suffix (main table only) and an optional case.
class MyLocalization : public engine::Component, public ILocalizedLabel {
public:
    std::string mKey;
    std::string mPrefix;
    std::string mSuffix;
    engine::Ref<engine::Text> mText;
    LocalizeDic localizeType = LocalizeDic::corvane;
    TypeText typeText = TypeText::Default;

    // Sets the key without writing the label.
    void SetKey(const std::string& key) { mKey = key; }
    void Localize() override;

    void OnEnable() override;
    void Start() override;
};
