/*
 * Offers a continue or a special attack after checking the game's state and the current count,
 * then grants it from the values stored at the offer. Each reward has its own address, value and
 * amount fields, chosen by the string key that travels through the confirmation to Grant. Two
 * polling routines watch the same state word, one for the level end and one for the moment to set
 * the difficulty.
 */
#include "services/KTRBehaviour.h"

#include "engine/core/Log.h"

void KTRBehaviour::LoadConfigs() {
    ConfigsButtons =
        R"({"0":"_DIALOG_REWARDS_MC,UI/Reward_MC","1":"_DIALOG_REWARDS_MSA,UI/Reward_MSA"})";
}

void KTRBehaviour::OnButtonInGameAdsClick(int pos) {
    auto* host = Host();
    if (!host) return;
    if (ReadWord(addressState) != kActionPhase) {
        ShowError("_MORE_LIVES_ACTION_PHASE_REQUIRED");
        return;
    }
    if (pos == 1) {
        // In round 7 the special attack is refused before its count is even read; continues have
        // no such limit.
        if (ReadWord(addressRound) == lastRound) {
            ShowError("_DIALOG_REWARDS_DISABLE_SA");
            return;
        }
        // This count is a single byte, while the continues are a word, so Grant has to write it
        // back with the same width.
        const int value = host->GetByteAtAddress(kAddressSpecialAttacks);
        if (value >= kCap) {
            ShowError("_DIALOG_REWARDS_REACHEDLIMIT");
            return;
        }
        _addressSA = kAddressSpecialAttacks;
        _currentSA = value;
        _numSA = 1;
        AskForAdWatchConfirmation("Special Attack");
    } else if (pos == 0) {
        const int value = ReadWord(kAddressContinues);
        if (value >= kCap) {
            ShowError("_DIALOG_REWARDS_REACHEDLIMIT");
            return;
        }
        _addressC = kAddressContinues;
        _currentC = value;
        _numC = 1;
        AskForAdWatchConfirmation("Continues");
    } else {
        engine::Log::Info("WrongPos");
    }
}

void KTRBehaviour::ShowRewardVideotoGetMoreLife(uint32_t, int, uint32_t lifeAddress, int amount,
                                                int cap) {
    if (!Host()) return;
    const int value = ReadWord(lifeAddress);
    if (value >= cap) {
        ShowError("_DIALOG_REWARDS_REACHEDLIMIT");
        return;
    }
    _addressLife = lifeAddress;
    _currentLife = value;
    _numLife = amount;
    AskForAdWatchConfirmation("Life");
}

// These keys must match the strings given to AskForAdWatchConfirmation and the branches of Grant;
// a new reward needs all three.
bool KTRBehaviour::HasGrant(const std::string& data) const {
    return data == "Life" || data == "Continues" || data == "Special Attack";
}

// The flag before the text key selects a byte write, true only for the special attack; a word
// write there would also change a neighbouring byte.
void KTRBehaviour::Grant(const std::string& data) {
    if (data == "Life")
        GrantValue(_addressLife, _currentLife, _numLife, false, "_DIALOG_IN_GAME_ADS_REWARDED");
    else if (data == "Continues")
        GrantValue(_addressC, _currentC, _numC, false, "_DIALOG_REWARDS_MC_DONE");
    else if (data == "Special Attack")
        GrantValue(_addressSA, _currentSA, _numSA, true, "_DIALOG_REWARDS_MSA_DONE");
}

engine::Routine KTRBehaviour::ShowInterstitialAdsOnEndLevel() {
    co_await engine::Seconds(3);
    for (;;) {
        if (Host()) {
            // State 26 can last for many passes. The first one requests the resume, later ones
            // find the flag set, and leaving the state rearms it for the next level end.
            if (ReadWord(addressState) != kLevelEndState)
                _IsAlreadyShowAdsForThisLevel = false;
            else if (!_IsAlreadyShowAdsForThisLevel)
                _shouldShowAds = true;
        }
        if (_shouldShowAds) {
            ShowInterstitialAds();
            _IsAlreadyShowAdsForThisLevel = true;
            _shouldShowAds = false;
        }
        co_await engine::Seconds(1);
    }
}

engine::Routine KTRBehaviour::SetEasyLevelOnLaunchGame() {
    co_await engine::Seconds(3);
    for (;;) {
        // The host is tested first, so the state is read only while there is one; otherwise the
        // loop tries again a second later.
        if (auto* host = Host(); host && ReadWord(addressState) == kEasyLevelState) {
            host->SetValueAtAddress(kAddressEasyLevel, 0, true);
            co_await engine::Seconds(1);
            // Ends the polling after one write, so a later return to this state does not set the
            // level again.
            co_return;
        }
        co_await engine::Seconds(1);
    }
}
