#pragma once

#include <map>
#include <string>

#include "framework/CorvaneMonoSingleton.h"

// The customer-support manager. Here only its translation map of the support screens
// (key -> translated text), which labels with the support source read.
class ZendeskManager : public CorvaneMonoSingleton<ZendeskManager> {
public:
    std::map<std::string, std::string> zendeskLocalizationHandler;
};
