#pragma once

#include <memory>

#include "framework/CorvaneMonoSingleton.h"

class ControllerConfig;
class GameSave;

// The account singleton. Only its ownership of the controller records is here; the session,
// cloud-save and sync members join it with the backend client.
class AccountManager : public CorvaneMonoSingleton<AccountManager> {
public:
    AccountManager();
    ~AccountManager() override;

    // The one controller-record store, created on first request.
    std::shared_ptr<ControllerConfig> ControllerConfigManager();
    // The one save-slot store, created on first request.
    std::shared_ptr<GameSave> GameSaveManager();

private:
    std::shared_ptr<ControllerConfig> mControllerConfig;
    std::shared_ptr<GameSave> mGameSave;
};
