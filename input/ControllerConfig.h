#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// One device's record: the GamepadButton value (PlayControllerEvents::GamepadButton) that the
// device reports for each of its buttons, and whether its stick's Y axis is inverted.
class GameController {
public:
    explicit GameController(std::string name = "");
    // From a controller-file record or a preset.
    explicit GameController(const nlohmann::ordered_json& record);

    // Fills the fields the record names. A "value,name" member (a preset) also adds the name to
    // the button-name table; a plain value (the controller file) sets the field only.
    void LoadJSON(const nlohmann::ordered_json& record);
    // Name, A, B, X, Y, L1, L2, R1, R2, InvertY.
    nlohmann::ordered_json SaveJSON() const;

    std::string Name;
    int32_t A = 0, B = 0, C = 0, X = 0, Y = 0, Z = 0, L1 = 0, L2 = 0, R1 = 0, R2 = 0;
    bool IsReverseY = false;
};

class ControllerConfig;

// The owner of the controller records: the account manager, which also keeps their cloud copy
// and installs itself while it is the live instance.
class IControllerConfigOwner {
public:
    virtual ~IControllerConfigOwner() = default;
    // The owner's records, created on first use.
    virtual std::shared_ptr<ControllerConfig> ControllerConfigManager() = 0;
};

// The controller records of this run (one per device name seen) and the current device. Owned
// by the account manager, which also writes and reads the controller file (SaveJSON, LoadJSON).
class ControllerConfig {
public:
    ControllerConfig();
    ~ControllerConfig();
    ControllerConfig(const ControllerConfig&) = delete;
    ControllerConfig& operator=(const ControllerConfig&) = delete;

    // The installed owner's records; null while no owner is installed.
    static ControllerConfig* Instance();
    // The data directory + "/controller.txt".
    static std::string FILE_PATH();
    // The downloaded presets: GameConfigs::SETTING_PATH + "/updated_controller_mapping.txt".
    static std::string DownloadedPresetsPath();
    static constexpr const char* kPackagedPresets = "Configs/controller_mapping";
    // The largest downloaded presets file read.
    static constexpr size_t kMaxPresetsBytes = size_t{256} << 10;
    static constexpr const char* kNoDevice = "non-device";

    // The current device's record, created from the presets on first use.
    std::shared_ptr<GameController> CurrentController();
    // Makes `deviceName` current, creating its record (and loading its button names) when new.
    void SetController(const std::string& deviceName);
    // The first record named exactly `deviceName`, or null.
    std::shared_ptr<GameController> GetController(const std::string& deviceName) const;
    // A new record from the presets (or the standard values), also refilling the button-name
    // table for that device.
    std::shared_ptr<GameController> GetControllerDefaultSetting(const std::string& deviceName);

    // {"CurrentControllerName": ..., "ListController": [records]}.
    nlohmann::ordered_json SaveJSON();
    // Replaces the records from such an object; anything else is ignored.
    void LoadJSON(const nlohmann::ordered_json& data);

    const std::string& currentControllerName() const { return mCurrentControllerName; }
    const std::vector<std::shared_ptr<GameController>>& controllers() const {
        return mListController;
    }

private:
    void LoadPresets();

    std::string mCurrentControllerName = kNoDevice;
    std::vector<std::shared_ptr<GameController>> mListController;
    std::unique_ptr<nlohmann::ordered_json> mRawData;
    std::unique_ptr<nlohmann::ordered_json> mControllerData;  // the presets' "Android" member
    std::shared_ptr<GameController> mCurrentController;
};
