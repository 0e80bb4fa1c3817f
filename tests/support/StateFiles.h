#pragma once

// Save states in the core's own file format for tests that stand in for the core: a state of
// title `titleIndex` (its packaged ROM image's) that carries a short text at its start, so a
// test can tell its saves apart. Link the core's readers (saves does).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/Resources.h"
#include "framework/GameConfigs.h"
#include "framework/StringFormat.h"
#include "platform/morvath/Rom.h"
#include "platform/morvath/StateFile.h"
#include "platform/morvath/morvath_api.h"

namespace vh::test {

inline uint32_t RomIdOfTitle(int titleIndex) {
    auto rom =
        engine::Resources::LoadBytes(StringFormat(GameConfigs::kChosenRomTemplate, titleIndex + 1));
    if (!rom) return 0;
    auto layout = morvath::ParseRom(rom->data(), rom->size());
    return layout ? layout->id : 0;
}

inline std::string StateFileOf(int titleIndex, std::string_view tag) {
    std::vector<uint8_t> state(MORVATH_STATE_SIZE, 0);
    for (size_t i = 0; i < tag.size() && i + 1 < state.size(); ++i)
        state[i] = static_cast<uint8_t>(tag[i]);
    auto file = morvath::EncodeFile(morvath::FileKind::State, RomIdOfTitle(titleIndex),
                                    state.data(), state.size());
    return std::string(file.begin(), file.end());
}

// The text of a state made by StateFileOf; "" for anything else.
inline std::string TagOfStateFile(std::string_view file, int titleIndex) {
    auto state = morvath::DecodeFile(morvath::FileKind::State, RomIdOfTitle(titleIndex),
                                     reinterpret_cast<const uint8_t*>(file.data()), file.size());
    if (!state) return "";
    std::string tag;
    for (uint8_t c : *state) {
        if (c == 0) break;
        tag += static_cast<char>(c);
    }
    return tag;
}

}  // namespace vh::test
