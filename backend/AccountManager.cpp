#include "backend/AccountManager.h"

#include "backend/ControllerConfig.h"

AccountManager::AccountManager() = default;
AccountManager::~AccountManager() = default;

std::shared_ptr<ControllerConfig> AccountManager::ControllerConfigManager() {
    if (!mControllerConfig) mControllerConfig = std::make_shared<ControllerConfig>();
    return mControllerConfig;
}
