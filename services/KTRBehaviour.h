#pragma once

#include <cstdint>
#include <string>

#include "services/InGameAdsFeature.h"

// The rewards of the first game of the other title of the series: one more continue and one
// more special attack for a rewarded video, offered during the action phase; an end-level
// watcher that resumes the game once per level end, and a launch watcher that sets the easy
// level.
class KTRBehaviour : public InGameAdsBehaviour {
public:
    // The pending rewards: where, the value read at the offer, how much to add.
    uint32_t _addressLife = 0;
    int _currentLife = 0, _numLife = 0;
    uint32_t _addressSA = 0;
    int _currentSA = 0, _numSA = 0;
    uint32_t _addressC = 0;
    int _currentC = 0, _numC = 0;
    int lastRound = 7;
    uint32_t addressRound = 0xFFFF02;
    uint32_t addressState = 0xFFFF00;

    static constexpr uint32_t kAddressContinues = 0xFFFF1A;
    static constexpr uint32_t kAddressSpecialAttacks = 0xFFFF21;
    static constexpr uint32_t kAddressEasyLevel = 0xFFFFC6;
    static constexpr int kActionPhase = 22, kEasyLevelState = 18, kLevelEndState = 26;
    static constexpr int kCap = 5;

    void OnButtonInGameAdsClick(int pos) override;
    void LoadConfigs() override;
    engine::Routine ShowInterstitialAdsOnEndLevel() override;
    engine::Routine SetEasyLevelOnLaunchGame() override;
    // A life for a video while the word at `lifeAddress` is below `cap`; nothing calls it.
    void ShowRewardVideotoGetMoreLife(uint32_t stateAddress, int stage, uint32_t lifeAddress,
                                      int amount, int cap);

protected:
    bool HasGrant(const std::string& data) const override;
    void Grant(const std::string& data) override;
};
