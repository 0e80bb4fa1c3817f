#pragma once

#include <map>
#include <string>

#include "framework/CorvaneMonoSingleton.h"
#include "framework/FrameworkSeams.h"
#include "framework/Installed.h"

// The customer-support manager. Here only its translation map of the support screens
// (key -> translated text), which labels with the support source read.
class ZendeskManager : public CorvaneMonoSingleton<ZendeskManager>, public ISupportTexts {
public:
    std::map<std::string, std::string> zendeskLocalizationHandler;

    std::optional<std::string> SupportText(const std::string& key) const override {
        auto it = zendeskLocalizationHandler.find(key);
        if (it == zendeskLocalizationHandler.end()) return std::nullopt;
        return it->second;
    }
    void Awake() override {
        CorvaneMonoSingleton::Awake();
        if (instance() == this) Installed<ISupportTexts>::Set(this, this);
    }
};
