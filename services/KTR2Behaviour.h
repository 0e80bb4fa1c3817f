#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Object.h"
#include "services/InGameAdsFeature.h"

class DialogChooseCharacter;

// The rewards of the second game of the other title of the series: one more life, or a switch
// of the played character chosen in a dialog, for a rewarded video during the action phase; an
// end-level watcher that resumes the game once per stage change, and a launch watcher that sets
// the easy level.
class KTR2Behaviour : public InGameAdsBehaviour {
public:
    int currentRound = 0;
    uint32_t addressState = 0xFFFC02;
    uint32_t addressChar = 0xFFEF0C;
    uint32_t _addressLife = 0;
    int _currentLife = 0, _numLife = 0;
    std::string dialogPath = "UI/DialogChooseCharacter";
    engine::Ref<DialogChooseCharacter> dialogChooseChar;
    uint32_t charnew = 0;
    // The playable characters' names by their value.
    static const std::map<int, std::string> CHARMAP;

    static constexpr uint32_t kAddressRound = 0xFFFC42;
    static constexpr uint32_t kAddressLives = 0xFFEF82;
    static constexpr uint32_t kAddressEasyLevel = 0xFFFD04;
    static constexpr int kActionPhase = 32788;  // 0x8014
    static constexpr int kCap = 5;

    void OnButtonInGameAdsClick(int pos) override;
    void LoadConfigs() override;
    engine::Routine ShowInterstitialAdsOnEndLevel() override;
    engine::Routine SetEasyLevelOnLaunchGame() override;

    // Opens the chooser with the played character's index.
    void ShowChooseCharacter();
    // The chooser's answer: the chosen character's value.
    void OnCharacterChosen(int value);

protected:
    std::string AskContent(const std::string& data) const override;
    bool HasGrant(const std::string& data) const override;
    void Grant(const std::string& data) override;

private:
    static std::string NameOf(int value);
};
