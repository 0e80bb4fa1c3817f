#pragma once

// A main menu holding the five regions on buttons of their own ("ButtonStart",
// "ButtonSettings", "ButtonControls" with "Label" and "Icon", "ButtonNews" with "Alert",
// "ButtonSignUp"), with the app's managers and the client pointed at the local backend, at
// 1280 x 720. The "Game" scene is a stand-in that notes the play mode and save path it starts
// from.
#include <string>
#include <vector>

#include "framework/GameManager.h"
#include "frontend/MainMenuScene.h"
#include "frontend/RegionControlsAndLeaders.h"
#include "frontend/RegionNewsAndCredits.h"
#include "frontend/RegionSettings.h"
#include "frontend/RegionStart.h"
#include "frontend/RegionSubscription.h"
#include "tests/backend/BackendFixture.h"
#include "tests/support/player/PlayerDriver.h"

namespace regionstest {

struct GameStart {
    std::string path;
    PlayingMode mode = PlayingMode::None;
};

class RegionsTest : public vh::test::BackendTest {
protected:
    static constexpr const char* kMenuScene = "RegionsMenu";

    void SetUp() override;
    void TearDown() override;

    GameManager* gm() { return GameManager::instance(); }
    MainMenuScene* menu();
    template <class R>
    R* region() {
        MainMenuScene* m = menu();
        return m ? m->gameObject()->GetComponentInChildren<R>() : nullptr;
    }
    void SetOnline(bool online);
    // How many analytics events of that name were reported in this run.
    int Reported(const std::string& event) const;
    // The screen as rendered now, written as a PNG under the screenshot folder; its path.
    std::string Shot(const std::string& name);

    vh::test::PlayerDriver player;
    static inline std::vector<GameStart> starts;
};

std::string L(const std::string& key);

}  // namespace regionstest
