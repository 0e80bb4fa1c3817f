#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

// The session host's RAM calls (CorvaneManager), which are safe while the emulation thread
// runs: how the in-game rewards read and change the running game.
class IGameRamHost {
public:
    virtual ~IGameRamHost() = default;
    virtual int GetValueAtAddress(uint32_t address, bool isShort, bool isDecimal) = 0;
    virtual void SetValueAtAddress(uint32_t address, uint32_t value, bool isShort) = 0;
    virtual int GetByteAtAddress(uint32_t address) = 0;
    virtual void SetByteAtAddress(uint32_t address, uint32_t value) = 0;
};

// The play scene as the rewards resume it (PlayGameScene).
class IInGameAdsScene {
public:
    virtual ~IInGameAdsScene() = default;
    virtual void ResumeGame(const std::string& data) = 0;
};

// A title's in-game rewards: reward buttons (a JSON object of "position": "text key,image
// path"), what a press offers, and two watchers on the game's RAM. This base offers nothing.
// Kept by an InGameAdsFeature; the actions it hands to dialogs and to the rewarded video hold
// it weakly.
class InGameAdsBehaviour : public std::enable_shared_from_this<InGameAdsBehaviour> {
public:
    virtual ~InGameAdsBehaviour() = default;

    bool _IsAlreadyShowAdsForThisLevel = false;
    bool _shouldShowAds = false;
    std::string ConfigsButtons;

    virtual void OnButtonInGameAdsClick(int pos);
    virtual void LoadConfigs();
    // The end-level watcher and the launch watcher; the base's wait one frame and end.
    virtual engine::Routine ShowInterstitialAdsOnEndLevel();
    virtual engine::Routine SetEasyLevelOnLaunchGame();

    // Stores the session host (a component that is an IGameRamHost) and loads the buttons.
    void Init(engine::Component* host);
    const std::string& GetConfigButtons() const { return ConfigsButtons; }
    // Resumes the game (the play scene held by GameManager); it shows no advertisement.
    void ShowInterstitialAds();

protected:
    // The live session host, or null.
    IGameRamHost* Host() const;
    int ReadWord(uint32_t address) const;

    // The offers' dialogs and the rewarded video, shared by the title behaviours.
    static void ShowError(const std::string& contentKey);
    void AskForAdWatchConfirmation(const std::string& data);
    void ShowRewardVideo(const std::string& data);
    // The confirmation's text for the data (the base knows all four).
    virtual std::string AskContent(const std::string& data) const;
    // What a watched video grants for the data; false when this behaviour grants nothing.
    virtual bool HasGrant(const std::string& data) const;
    virtual void Grant(const std::string& data);
    // A word (or byte) reward: writes value + amount, sets the cheat flag, reads the place
    // again and tells the player with the key's text.
    void GrantValue(uint32_t address, int value, int amount, bool isByte,
                    const std::string& doneKey);

    engine::Ref<engine::Component> _CorvaneManager;
};

// The play scene's holder of the title's in-game rewards and their watchers. Nothing in this
// title initialises or starts it.
class InGameAdsFeature : public engine::Component {
public:
    std::shared_ptr<InGameAdsBehaviour> inGameAdsBehaviour;
    engine::RoutineId endLevelRoutine = 0;
    engine::RoutineId launchRoutine = 0;

    // A plain behaviour (which offers nothing) with the host.
    void Init(engine::Component* host);
    // The same with a title's behaviour.
    void Init(engine::Component* host, std::shared_ptr<InGameAdsBehaviour> behaviour);
    std::string GetConfigButtons() const;
    void StartEventShowInterstitialAdsOnEndLevel();
    void StopEventShowInterstitialAdsOnEndLevel();
    void StartEventSetEasyLevelOnLaunchGame();
    void StopEventSetEasyLevelOnLaunchGame();
    bool IsAlreadyShowInterstitialAdsOnEndLevel() const;
    // Logs "OnButtonClick" and the position, then the behaviour's offer.
    void OnButtonClick(int pos);
};
