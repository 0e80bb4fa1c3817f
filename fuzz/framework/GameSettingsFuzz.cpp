// The controller assignment kept in the preferences as JSON text under "GameSetting": what
// reads is written back and read again the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/io/Prefs.h"
#include "framework/GameSettings.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vh::fuzz::DataDir();
    engine::Prefs::SetString(GameSettings::GameSettingKey, std::string(vh::fuzz::Text(data, size)));
    GameSettings::LoadSettings();
    const auto first = GameSettings::Data.entries();
    GameSettings::SaveSettings();
    GameSettings::LoadSettings();
    if (GameSettings::Data.entries() != first) __builtin_trap();
    return 0;
}
