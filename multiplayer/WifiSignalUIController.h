#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
class Image;
class Sprite;
}  // namespace engine

// The play scene's signal icon: the match-server ping level (Pinger.number) as one of four
// sprites, dim (alpha 0.5) except for 5 s after a tap. Shown only in online play, where it
// refreshes every second. Main thread only.
class WifiSignalUIController : public engine::Component {
public:
    static constexpr int MAX_WIFI_STATE = 4;
    static constexpr int64_t MAX_TIME_MILLIS = 5000;
    static constexpr float opacity = 0.5f;

    engine::Ref<engine::GameObject> wifiSignalObject;
    engine::Ref<engine::Image> WifiImage;
    // One sprite a level, 0 to 3.
    std::vector<std::shared_ptr<engine::Sprite>> templateWifiSignalList;

    // The level's sprite; the colour keeps its red, green and blue, alpha 0.5 when dimmed.
    void UpdateUISignalStatus(int level, bool dimmed);
    void OnWifiSignalClick();

    void Start() override;

private:
    engine::Routine UpdateUI();
    static int32_t Level();

    engine::RoutineId refresh_ = 0;
    int64_t startTime = 0;  // of the last tap, in ms since 0001-01-01 UTC; 0 before any
};
