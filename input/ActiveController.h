#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"

// The controller tables in use (all static): the mapping table (console function code to the
// names of the up to two physical buttons that carry it) and the button-name table of the
// current device (GamepadButton value in decimal to the name printed on that button).
class ActiveController : public engine::Component {
public:
    using MappingEntry = std::pair<std::string, std::vector<std::string>>;
    using NameEntry = std::pair<std::string, std::string>;

    // Entries in file order; a key appears once.
    static inline std::vector<MappingEntry> mappingData;
    // "Name" (the device name), then one entry per button value.
    static inline std::vector<NameEntry> buttonData;
    // The remapping dialog is open.
    static inline bool isInMappingMode = false;

    // GameConfigs::SETTING_PATH + "/custom_button_mapping.txt".
    static std::string savedMappingFile();
    static constexpr const char* kDefaultMappingResource = "Configs/button_mapping";

    // The largest custom mapping file read.
    static constexpr size_t kMaxMappingBytes = size_t{256} << 10;

    // Rebuilds the mapping table from the custom file, or from the packaged table when asked,
    // when there is no custom file, or when the custom file cannot be used. A custom file that
    // cannot be read is logged and left alone; one that does not read as a mapping table (or is
    // over kMaxMappingBytes) is logged and moved aside as "<name>.bad-<time>".
    static void LoadMappingData(bool loadDefault);
    // Writes the table to the custom file (compact JSON, entries in order). False when the
    // file could not be written; the old file is then left whole.
    static bool SaveMappingData();

    // The name of the button whose value is `id`; "not found ({id})" when there is none.
    static std::string GetButtonNameFromID(int id);
    // The key (button value) whose name equals `name` ignoring case, the last such in table
    // order; "not found ({name})" when there is none.
    static std::string GetButtonIDFromName(const std::string& name);
    // Adds a button name; a value already present is refused (false) and the table kept.
    static bool AddMappingWithName(int inputControlType, const std::string& name);
    // The mapping table's list for a function code, or null.
    static std::vector<std::string>* FindMapping(std::string_view code);
    // Logs the button-name table under the tag "CONTROL".
    static void PrintControllerMapping();

    // Parses a mapping text (one JSON object of "primary,secondary" strings). Members after
    // the first of the same name are skipped. False for text that is not such an object.
    static bool ParseMapping(std::string_view text, std::vector<MappingEntry>& out);

    static void ResetForTesting();
};
