// The title's configuration text, as GameConfigs reads it at start.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/GameConfigs.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vh::fuzz::DataDir();
    const std::string text(vh::fuzz::Text(data, size));
    GameConfigs::Parse(text);
    GameConfigs::LoadConfigFrom(text);
    GameConfigs::numberRomInBundle();
    GameConfigs::ROMLanguageCode();
    return 0;
}
