/*
 * Picks the icon's sprite from the hub's ping level. Start launches one endless routine that
 * redraws it, while a tap redraws it at once and stamps startTime, which holds the routine off
 * until the highlight has run out.
 */
#include "multiplayer/WifiSignalUIController.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "framework/GameManager.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/Pinger.h"

int32_t WifiSignalUIController::Level() {
    auto* hub = MultiplayerManager::Instance();
    return hub ? hub->pinger().number() : 0;
}

void WifiSignalUIController::Start() {
    auto* gm = GameManager::instance();
    const bool online = gm && gm->ModePlay() == PlayingMode::Multiplayer_Online;
    if (!online) {
        if (auto* obj = wifiSignalObject.get()) obj->SetActive(false);
        return;
    }
    if (auto* obj = wifiSignalObject.get()) obj->SetActive(true);
    startTime = 0;
    refresh_ = StartCoroutine([this] { return UpdateUI(); });
}

engine::Routine WifiSignalUIController::UpdateUI() {
    for (;;) {
        // During a tap's 5000 ms the routine skips the redraw, so the sprite keeps its tapped
        // level too. With startTime 0 the first pass already draws.
        if (Pinger::NowMillis() - startTime > MAX_TIME_MILLIS) UpdateUISignalStatus(Level(), true);
        co_await engine::Seconds(1.0);
    }
}

void WifiSignalUIController::OnWifiSignalClick() {
    startTime = Pinger::NowMillis();
    UpdateUISignalStatus(Level(), false);
}

void WifiSignalUIController::UpdateUISignalStatus(int level, bool dimmed) {
    auto* image = WifiImage.get();
    if (!image) return;
    // A level without a sprite keeps the previous one, but the alpha below still changes.
    if (level >= 0 && level < static_cast<int>(templateWifiSignalList.size()))
        image->sprite = templateWifiSignalList[static_cast<size_t>(level)];
    image->color.a = dimmed ? opacity : 1.0f;
}
