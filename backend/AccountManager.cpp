#include "backend/AccountManager.h"

#include "backend/ControllerConfig.h"
#include "emulation/GameSave.h"

AccountManager::AccountManager() = default;
AccountManager::~AccountManager() = default;

std::shared_ptr<ControllerConfig> AccountManager::ControllerConfigManager() {
    if (!mControllerConfig) mControllerConfig = std::make_shared<ControllerConfig>();
    return mControllerConfig;
}

std::shared_ptr<GameSave> AccountManager::GameSaveManager() {
    if (!mGameSave) mGameSave = std::make_shared<GameSave>();
    return mGameSave;
}
