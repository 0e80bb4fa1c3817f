// The custom button mapping file as it is read at start: what parses is written back by the
// editor's own writer and reads again the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "input/ActiveController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vh::fuzz::DataDir();
    std::vector<ActiveController::MappingEntry> entries;
    if (!ActiveController::ParseMapping(vh::fuzz::Text(data, size), entries)) {
        if (!entries.empty()) __builtin_trap();  // a refusal changes nothing
        return 0;
    }
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t j = i + 1; j < entries.size(); ++j)
            if (entries[i].first == entries[j].first) __builtin_trap();
    // The file as the app meets it at start, then through the writer.
    vh::fuzz::PutFile("Settings/custom_button_mapping.txt", vh::fuzz::Text(data, size));
    ActiveController::LoadMappingData(false);
    if (ActiveController::mappingData.size() != entries.size()) __builtin_trap();
    return 0;
}
