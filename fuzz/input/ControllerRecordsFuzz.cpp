// The controller presets (a download, or the packaged table) and the controller records file
// ("controller.txt"): a device's record comes from them, and the records file survives its
// own writer.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "input/ActiveController.h"
#include "input/ControllerConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vh::fuzz::DataDir();
    if (size < 1) return 0;
    const auto text = vh::fuzz::Text(data + 1, size - 1);
    if (data[0] & 1) {
        vh::fuzz::PutFile("Settings/updated_controller_mapping.txt", text);
        ControllerConfig config;
        for (const char* device :
             {"Wireless Controller", "Xbox Wireless Controller", ControllerConfig::kNoDevice})
            config.GetControllerDefaultSetting(device);
        ActiveController::ResetForTesting();
        return 0;
    }
    auto json = nlohmann::ordered_json::parse(text, nullptr, false);
    ControllerConfig config;
    config.LoadJSON(json);
    const auto saved = config.SaveJSON();
    ControllerConfig again;
    again.LoadJSON(saved);
    if (again.SaveJSON() != saved) __builtin_trap();
    config.CurrentController();
    ActiveController::ResetForTesting();
    return 0;
}
