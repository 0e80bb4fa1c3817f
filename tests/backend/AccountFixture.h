#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backend/AccountManager.h"
#include "backend/ServicesManager.h"
#include "framework/BaseGameDialog.h"
#include "framework/GameManager.h"
#include "platform/sdk/RecordingGameServices.h"
#include "tests/backend/BackendFixture.h"
#include "tests/support/player/PlayerDriver.h"

namespace vh::test {

// A device: the framework's managers and screen (dialogs open through GameManager's factory)
// with the backend client, the account manager and the game services over the local backend,
// the platform's game services played by a recording stand-in, and the real per-title
// configuration. Further devices have their own data directory and stand-in; SwitchToDevice
// ends the running world and starts the other device's, as if the player picked up another
// phone.
class AccountTest : public BackendTest {
protected:
    using Services = platform::sdk::RecordingGameServices;

    void SetUp() override;
    void TearDown() override;

    // Builds the device's scene and its account objects, then lets the start-up finish.
    void BuildDevice();
    // Device 0 is the one SetUp started.
    void SwitchToDevice(size_t index);
    size_t device() const { return current_; }

    AccountManager* account() { return AccountManager::instance(); }
    ServicesManager* gameServices() { return ServicesManager::instance(); }
    GameManager* gm() { return GameManager::instance(); }
    BaseGameScene* screen() { return player.Screen(); }
    Services& platform() { return *devices_[current_].services; }

    // The platform player of this device signs in with `authCode`, which the local backend
    // maps to `account` (the same account on two devices is the same backend player).
    void UsePlayer(const std::string& authCode, const std::string& accountName = "player-one");
    // A backend login through the game services (platform user authenticated, auth code,
    // backend login); waits for the sign-in confirmation and the post-login steps.
    void SignIn();

    PlayerDriver player;
    std::string authCode_ = "device-auth-code";
    std::string accountName_ = "player-one";

private:
    struct Device {
        std::unique_ptr<TempDir> dir;  // none for device 0 (WorldTest's)
        std::shared_ptr<Services> services;
    };
    std::vector<Device> devices_;
    size_t current_ = 0;
};

}  // namespace vh::test
