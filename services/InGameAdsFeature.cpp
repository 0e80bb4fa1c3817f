/*
 * Connects the play scene to a replaceable behaviour that offers rewards for watching a video.
 * InGameAdsFeature owns the behaviour, forwards button presses to it and runs its two watcher
 * routines. The behaviour's reward path goes from a yes/no question through ShowRewardVideo to
 * Grant, and GrantValue is the helper that writes a reward into the game's memory. The behaviour
 * here supplies neutral defaults: no buttons, no rewards and watchers that end after one frame.
 * Dialog and video callbacks hold it weakly, so they do nothing once it has been replaced and
 * released.
 */
#include "services/InGameAdsFeature.h"

#include "engine/core/Log.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "framework/NetworkManager.h"
#include "framework/StringFormat.h"
#include "saves/GameSave.h"
#include "services/AdsManager.h"

namespace {

std::string L(const std::string& key) {
    return MyLocalizationManager::LoadKey(key);
}

constexpr int kUpperCentre = 1;

}  // namespace

// ---- InGameAdsBehaviour

void InGameAdsBehaviour::OnButtonInGameAdsClick(int) {}

void InGameAdsBehaviour::LoadConfigs() {
    // Empty text makes the rewards dialog build no rows.
    ConfigsButtons = "";
}

engine::Routine InGameAdsBehaviour::ShowInterstitialAdsOnEndLevel() {
    co_await engine::NextFrame();
}

engine::Routine InGameAdsBehaviour::SetEasyLevelOnLaunchGame() {
    co_await engine::NextFrame();
}

void InGameAdsBehaviour::Init(engine::Component* host) {
    // The host is stored before LoadConfigs runs, so loading can already reach it through Host().
    _CorvaneManager = host;
    LoadConfigs();
}

// Shows no ad here: it only resumes the game, provided that the current play scene implements
// IInGameAdsScene.
void InGameAdsBehaviour::ShowInterstitialAds() {
    auto* gm = GameManager::instance();
    if (auto* scene = gm ? dynamic_cast<IInGameAdsScene*>(gm->PlayGameScene()) : nullptr)
        scene->ResumeGame("");
}

// Gives null when there is no host or when the host does not offer memory access; callers must
// check.
IGameRamHost* InGameAdsBehaviour::Host() const {
    return dynamic_cast<IGameRamHost*>(_CorvaneManager.get());
}

// Without a host the result is 0, which can't be told apart from a stored 0.
int InGameAdsBehaviour::ReadWord(uint32_t address) const {
    auto* host = Host();
    return host ? host->GetValueAtAddress(address, true, false) : 0;
}

void InGameAdsBehaviour::ShowError(const std::string& contentKey) {
    if (auto* gm = GameManager::instance())
        gm->CreateConfirmationDialog("", L("_DIALOG_REWARDS_ERROR"), L(contentKey), nullptr,
                                     kUpperCentre);
}

// The reward's name picks the question's text; names other than these two get the general one.
std::string InGameAdsBehaviour::AskContent(const std::string& data) const {
    if (data == "Continues") return L("_DIALOG_REWARDS_MC_CONTENT");
    if (data == "Special Attack") return L("_DIALOG_REWARDS_MSA_CONTENT");
    return L("_DIALOG_IN_GAME_ADS_CONTENT");
}

// While this answers false, ShowRewardVideo returns before it asks for a video.
bool InGameAdsBehaviour::HasGrant(const std::string&) const {
    return false;
}

void InGameAdsBehaviour::Grant(const std::string&) {}

void InGameAdsBehaviour::AskForAdWatchConfirmation(const std::string& data) {
    auto* gm = GameManager::instance();
    if (!gm) return;
    // The dialog may outlast the behaviour, so it gets a weak pointer. The reward's name travels
    // through the dialog and comes back as d.
    std::weak_ptr<InGameAdsBehaviour> self = weak_from_this();
    gm->CreateYesNoDialog(
        data, L("_DIALOG_IN_GAME_ADS_TITLE"), AskContent(data), L("_DIALOG_BUTTON_YES"),
        L("_DIALOG_BUTTON_NO"),
        [self](const std::string& d) {
            if (auto b = self.lock()) b->ShowRewardVideo(d);
        },
        nullptr, true, true, nullptr);
}

void InGameAdsBehaviour::ShowRewardVideo(const std::string& data) {
    std::weak_ptr<InGameAdsBehaviour> self = weak_from_this();
    if (!NetworkManager::IsConnect()) {
        if (auto* gm = GameManager::instance())
            gm->CreateNoInternetDialog(
                data,
                [self](const std::string& d) {
                    // The retry starts from the top, so a connection that is still down brings the
                    // dialog up again.
                    if (auto b = self.lock()) b->ShowRewardVideo(d);
                },
                nullptr, true);
        return;
    }
    // Checked before the video, so that nobody watches one for a reward that can't be given.
    if (!HasGrant(data)) return;
    auto* ads = AdsManager::instance();
    auto video = ads ? ads->rewardedVideoController : nullptr;
    if (!video) {
        engine::Log::Warning(
            "[InGameAdsBehaviour] no rewarded video: the ad stack has not started");
        return;
    }
    // The same function fills the first and the last callback slot, so a call to either one runs
    // Grant.
    auto grant = [self, data] {
        if (auto b = self.lock()) b->Grant(data);
    };
    video->ShowAdsRewardedVideo(grant, nullptr, nullptr, nullptr, nullptr, grant);
}

// Writes value + amount, where value is the caller's reading and is not fetched again: 3 and 5
// store 8. The caller must therefore pass a fresh value, or changes made in between are
// overwritten.
void InGameAdsBehaviour::GrantValue(uint32_t address, int value, int amount, bool isByte,
                                    const std::string& doneKey) {
    auto* host = Host();
    if (!host) return;
    const auto written = static_cast<uint32_t>(value + amount);
    if (isByte)
        host->SetByteAtAddress(address, written);
    else
        host->SetValueAtAddress(address, written, true);
    // Set only after a write, so a call without a host leaves the mark alone.
    if (auto* store = GameSave::Instance()) store->CheatEnabled = true;
    // Read back from memory, so the message shows what the game now holds, not the computed sum.
    const int now =
        isByte ? host->GetByteAtAddress(address) : host->GetValueAtAddress(address, true, false);
    if (auto* gm = GameManager::instance())
        gm->CreateConfirmationDialog("", L("_DIALOG_REWARDS_SUCCESS"),
                                     StringFormat(L(doneKey), now), nullptr, kUpperCentre);
}

// ---- InGameAdsFeature

void InGameAdsFeature::Init(engine::Component* host) {
    Init(host, std::make_shared<InGameAdsBehaviour>());
}

void InGameAdsFeature::Init(engine::Component* host,
                            std::shared_ptr<InGameAdsBehaviour> behaviour) {
    // The watchers belong to the behaviour they were started for.
    StopEventShowInterstitialAdsOnEndLevel();
    StopEventSetEasyLevelOnLaunchGame();
    inGameAdsBehaviour = std::move(behaviour);
    // A null behaviour is accepted: the feature then reports no buttons and ignores presses and
    // watcher starts.
    if (inGameAdsBehaviour) inGameAdsBehaviour->Init(host);
}

std::string InGameAdsFeature::GetConfigButtons() const {
    return inGameAdsBehaviour ? inGameAdsBehaviour->GetConfigButtons() : "";
}

void InGameAdsFeature::StartEventShowInterstitialAdsOnEndLevel() {
    if (!inGameAdsBehaviour) return;
    // Stopping first keeps at most one end-level watcher. The new one is bound to the behaviour
    // captured now.
    StopEventShowInterstitialAdsOnEndLevel();
    endLevelRoutine =
        StartCoroutine([b = inGameAdsBehaviour] { return b->ShowInterstitialAdsOnEndLevel(); });
}

void InGameAdsFeature::StopEventShowInterstitialAdsOnEndLevel() {
    if (endLevelRoutine) StopCoroutine(endLevelRoutine);
    // Zero means that no routine is held, so a second stop does nothing.
    endLevelRoutine = 0;
}

void InGameAdsFeature::StartEventSetEasyLevelOnLaunchGame() {
    if (!inGameAdsBehaviour) return;
    // Same rule as for the end-level watcher, with a separate handle, so the two start and stop
    // independently.
    StopEventSetEasyLevelOnLaunchGame();
    launchRoutine =
        StartCoroutine([b = inGameAdsBehaviour] { return b->SetEasyLevelOnLaunchGame(); });
}

void InGameAdsFeature::StopEventSetEasyLevelOnLaunchGame() {
    if (launchRoutine) StopCoroutine(launchRoutine);
    launchRoutine = 0;
}

bool InGameAdsFeature::IsAlreadyShowInterstitialAdsOnEndLevel() const {
    return inGameAdsBehaviour && inGameAdsBehaviour->_IsAlreadyShowAdsForThisLevel;
}

// The position is the entry's number in the configuration, as the rewards dialog passes it.
void InGameAdsFeature::OnButtonClick(int pos) {
    engine::Log::Info("OnButtonClick" + std::to_string(pos));
    if (inGameAdsBehaviour) inGameAdsBehaviour->OnButtonInGameAdsClick(pos);
}
