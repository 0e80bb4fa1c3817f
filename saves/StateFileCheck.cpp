/*
 * Accepts or refuses bytes as a save state of one title. Empty and oversized input is turned away
 * first, before anything is loaded; then the title's packaged ROM image supplies the id that the
 * core's decoder is asked to match. The ids are cached per title under a lock, and a refusal puts
 * its reason in the caller's optional string.
 */
#include "saves/StateFileCheck.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "engine/io/Resources.h"
#include "framework/GameConfigs.h"
#include "framework/StringFormat.h"
#include "platform/morvath/Rom.h"
#include "platform/morvath/StateFile.h"

namespace {

// The id the core gives the states of a title: its packaged ROM image's.
std::optional<uint32_t> RomIdOfTitle(int titleIndex) {
    static std::mutex mutex;
    static std::map<int, std::optional<uint32_t>> known;
    std::lock_guard lock(mutex);
    if (auto it = known.find(titleIndex); it != known.end()) return it->second;
    std::optional<uint32_t> id;
    // Titles count from 0 but image names from 1: title 0 loads number 1.
    const std::string name = StringFormat(GameConfigs::kChosenRomTemplate, titleIndex + 1);
    if (auto bytes = engine::Resources::LoadBytes(name))
        if (auto layout = morvath::ParseRom(bytes->data(), bytes->size())) id = layout->id;
    // Failures are cached too: an image that could not be loaded or parsed once refuses its
    // title's states until the process ends.
    known[titleIndex] = id;
    return id;
}

bool Refuse(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

}  // namespace

bool StateFileCheck::IsStateOfTitle(std::string_view bytes, int titleIndex, std::string* why) {
    if (bytes.empty()) return Refuse(why, "it is empty");
    if (bytes.size() > kMaxStateFileBytes) return Refuse(why, "it is larger than any save");
    const auto rom = RomIdOfTitle(titleIndex);
    if (!rom) return Refuse(why, "the title's ROM image cannot be read");
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (!morvath::DecodeFile(morvath::FileKind::State, *rom, data, bytes.size()))
        return Refuse(why, "it is not a save of this title");
    return true;
}
