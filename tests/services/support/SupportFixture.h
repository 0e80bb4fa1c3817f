#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/ui/Button.h"
#include "platform/sdk/SupportSdk.h"
#include "saves/SaveSeams.h"
#include "servers/desk/DeskServer.h"
#include "servers/feeds/FeedServer.h"
#include "services/WebviewManager.h"
#include "services/ZendeskManager.h"
#include "tests/framework/wired/FrameworkFixture.h"

namespace supporttest {

// The account as customer support sees it: its age class.
class FakeAccount : public engine::Component, public ISaveAccount {
public:
    int ageType = 2;
    void Awake() override { Installed<ISaveAccount>::Set(this, this); }
    std::shared_ptr<GameSave> GameSaveManager() override { return nullptr; }
    int AgeType() const override { return ageType; }
};

// The main menu's video, as support mutes it.
class FakeMenuVideo : public engine::Component, public IMenuVideo {
public:
    std::vector<std::pair<int, bool>> calls;
    void Awake() override { Installed<IMenuVideo>::Set(this, this); }
    void SetAudioTrackMute(int track, bool mute) override { calls.emplace_back(track, mute); }
};

// The app's framework managers and a plain screen (FrameworkTest), a settings file in the data
// directory (the packaged defaults with the test's changes), and the web view and support
// managers as the app builds them, with the reply toast and an account of age class 2.
class SupportWebTest : public vh::test::FrameworkTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Rewrites the settings file: the defaults with these members ("" removes one).
    void WriteSettings(const std::map<std::string, std::string>& members);
    // The managers, as the app's main menu builds them (the web view's input mode is
    // `controller`).
    void MakeManagers();

    // Frames with real time passing (the HTTP client and the servers run on threads) until
    // `done` holds, at most `seconds`; whether it held.
    bool StepUntil(const std::function<bool()>& done, double seconds = 5);
    // Frames of dt until `seconds` of game time have passed, with the HTTP client polled.
    void Run(double seconds, double dt = 1.0 / 30.0);

    // A click at a point of the GUI (top-left origin).
    void ClickGui(float x, float y);
    // A click on a UI button through the event system, at its centre.
    bool ClickUi(engine::Button* button);
    // Writes the current frame as PNG into the screenshot folder; the path.
    std::string Screenshot(const std::string& name);

    WebviewManager* web = nullptr;
    ZendeskManager* support = nullptr;
    FakeAccount* account = nullptr;
    bool controller = false;
    std::map<std::string, std::string> settings_;
};

// The support copy's SDK parts.
inline platform::sdk::SupportUI* Screens(ZendeskManager* z) {
    return z ? z->ZdUI() : nullptr;
}

}  // namespace supporttest
