/*
 * Offers two rewards by reading the running game's memory, and runs two timed watchers over it. A
 * button press is checked against the game's state, its target is kept in fields, and a
 * confirmation is opened under a string key. The same key picks the branch in AskContent, HasGrant
 * and Grant, so the fields must be filled before the confirmation is asked for.
 */
#include "services/KTR2Behaviour.h"

#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "framework/DialogOpener.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "framework/StringFormat.h"
#include "services/DialogChooseCharacter.h"

const std::map<int, std::string> KTR2Behaviour::CHARMAP = {
    {0, "Rook"}, {2, "Vesna"}, {4, "Tamsin"}, {6, "Orlo"}};

// A value outside the map, such as an odd one, gives an empty name instead of adding an entry.
std::string KTR2Behaviour::NameOf(int value) {
    auto it = CHARMAP.find(value);
    return it != CHARMAP.end() ? it->second : "";
}

void KTR2Behaviour::LoadConfigs() {
    ConfigsButtons =
        R"({"0":"_AP_MORE_LIFE,UI/Reward_MC","1":"_KTR2_CHEAT_SWITCH_CHARACTER,UI/Reward_MSA"})";
}

void KTR2Behaviour::OnButtonInGameAdsClick(int pos) {
    if (!Host()) return;
    // The constant is above 0x7FFF, so the test relies on ReadWord giving the word unsigned; read
    // as signed 16-bit, 0x8014 would be -32748 and never match.
    if (ReadWord(addressState) != kActionPhase) {
        ShowError("_MORE_LIVES_ACTION_PHASE_REQUIRED");
        return;
    }
    if (pos == 0) {
        const int value = ReadWord(kAddressLives);
        // With a cap of 5, 4 lives still get the offer and 5 are refused.
        if (value >= kCap) {
            ShowError("_DIALOG_REWARDS_REACHEDLIMIT");
            return;
        }
        // Grant works from this snapshot: 3 lives at the offer and an amount of 1 are what
        // GrantValue receives after the video.
        _addressLife = kAddressLives;
        _currentLife = value;
        _numLife = 1;
        AskForAdWatchConfirmation("Life");
    } else if (pos == 1) {
        ShowChooseCharacter();
    } else {
        engine::Log::Info("WrongPos");
    }
}

void KTR2Behaviour::ShowChooseCharacter() {
    const int current = ReadWord(addressChar);
    auto* gm = GameManager::instance();
    DialogOpener* opener = gm ? gm->DIALOG_OPENER() : nullptr;
    const auto tpl = engine::Prefabs::Load(dialogPath);
    if (!opener || !tpl) return;
    // Character values are even, so halving gives the chooser's index: 4 (Tamsin) becomes "2".
    auto* dialog =
        dynamic_cast<DialogChooseCharacter*>(opener->OpenDialog(*tpl, std::to_string(current / 2)));
    if (!dialog) return;
    dialogChooseChar = dialog;
    std::weak_ptr<InGameAdsBehaviour> self = weak_from_this();
    // The dialog may outlive this behaviour, so it holds it weakly. The downcast is valid because
    // the pointer was taken from this very object.
    dialog->ChoosedCallBack = [self](int value) {
        if (auto b = std::static_pointer_cast<KTR2Behaviour>(self.lock()))
            b->OnCharacterChosen(value);
    };
}

void KTR2Behaviour::OnCharacterChosen(int value) {
    // Stored before the question is asked, because AskContent puts this character's name in the
    // text and Grant writes the same value.
    charnew = static_cast<uint32_t>(value);
    AskForAdWatchConfirmation("Change Character");
}

std::string KTR2Behaviour::AskContent(const std::string& data) const {
    if (data == "Change Character")
        return StringFormat(MyLocalizationManager::LoadKey("_KTR2_CHEAT_SWITCH_CHARACTER_CONFIRM"),
                            NameOf(static_cast<int>(charnew)));
    return InGameAdsBehaviour::AskContent(data);
}

bool KTR2Behaviour::HasGrant(const std::string& data) const {
    return data == "Life" || data == "Change Character";
}

void KTR2Behaviour::Grant(const std::string& data) {
    if (data == "Life") {
        GrantValue(_addressLife, _currentLife, _numLife, false, "_DIALOG_IN_GAME_ADS_REWARDED");
        return;
    }
    if (data != "Change Character") return;
    auto* host = Host();
    if (!host) return;
    if (auto* gm = GameManager::instance())
        gm->CreateConfirmationDialog(
            "",
            StringFormat(MyLocalizationManager::LoadKey("_KTR2_CHEAT_SWITCH_CHARACTER_DONE"),
                         NameOf(static_cast<int>(charnew))),
            false, nullptr);
    // The choice replaces the word outright, so no earlier value is needed, unlike the life
    // reward, which adds to one.
    host->SetValueAtAddress(addressChar, charnew, true);
}

engine::Routine KTR2Behaviour::ShowInterstitialAdsOnEndLevel() {
    co_await engine::Seconds(3);
    if (Host()) currentRound = ReadWord(kAddressRound);
    for (;;) {
        co_await engine::Seconds(1);
        if (Host()) {
            const int round = ReadWord(kAddressRound);
            if (round == currentRound) {
                _IsAlreadyShowAdsForThisLevel = false;
            } else if (!_IsAlreadyShowAdsForThisLevel) {
                // Moving the baseline makes one change count once: going from 4 to 5 requests a
                // resume, and the next pass reads 5 again and rearms the flag.
                currentRound = round;
                _shouldShowAds = true;
            }
        }
        if (_shouldShowAds) {
            ShowInterstitialAds();
            _IsAlreadyShowAdsForThisLevel = true;
            _shouldShowAds = false;
        }
    }
}

engine::Routine KTR2Behaviour::SetEasyLevelOnLaunchGame() {
    co_await engine::Seconds(3);
    if (auto* host = Host()) host->SetValueAtAddress(kAddressEasyLevel, 2, true);
    co_await engine::Seconds(1);
}
