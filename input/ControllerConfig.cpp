/*
 * Finds or builds the button codes for a controller by its device name, and converts the known
 * records to and from JSON. CurrentController looks the name up in the list; for an unknown name
 * SetController adds a record made by GetControllerDefaultSetting from a matching preset or,
 * failing that, from fixed codes. GameController::LoadJSON reads both presets and saved records,
 * and passes button names it finds to ActiveController, whose buttonData is shared state restarted
 * for each newly built record.
 */
#include "input/ControllerConfig.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "framework/GameConfigs.h"
#include "framework/Installed.h"
#include "framework/UnicodeText.h"
#include "input/ActiveController.h"

using nlohmann::ordered_json;

namespace {

// The record members that carry a button, in file order, with their fields.
struct ButtonMember {
    const char* name;
    int32_t GameController::*field;
};
// Loading and saving both walk this table, so a row added here is read and written without further
// changes.
constexpr ButtonMember kButtons[] = {{"A", &GameController::A},   {"B", &GameController::B},
                                     {"X", &GameController::X},   {"Y", &GameController::Y},
                                     {"L1", &GameController::L1}, {"L2", &GameController::L2},
                                     {"R1", &GameController::R1}, {"R2", &GameController::R2}};

// Lets 16 and "16" be read alike. Null, arrays and objects become empty text, which ParseInt32
// refuses.
std::string TextOf(const ordered_json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number() || v.is_boolean()) return v.dump();
    return "";
}

// Surrounding space and a leading plus are allowed, the latter skipped by hand because from_chars
// rejects it: " +16 " gives 16. Empty text, "16x" and values beyond 32 bits fail, and out is then
// not to be used.
bool ParseInt32(const std::string& raw, int32_t& out) {
    std::string t = UnicodeText::Trim(raw);
    const char* b = t.data();
    const char* e = b + t.size();
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    return b != e && ec == std::errc() && p == e;
}

// A usable presets text: an object with an "Android" object.
std::unique_ptr<ordered_json> ParsePresets(const std::optional<std::string>& text) {
    // Missing, malformed and "Android"-less texts all give null, so LoadPresets needs a single
    // test to fall back.
    if (!text || text->empty()) return nullptr;
    ordered_json doc = ordered_json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return nullptr;
    auto it = doc.find("Android");
    if (it == doc.end() || !it->is_object()) return nullptr;
    return std::make_unique<ordered_json>(std::move(*it));
}

// The weak pointer does not keep the config alive; once its owner lets go, Instance asks for it
// again.
std::weak_ptr<ControllerConfig>& InstanceCache() {
    static std::weak_ptr<ControllerConfig> cache;
    return cache;
}

}  // namespace

// ---- GameController

GameController::GameController(std::string name) : Name(std::move(name)) {}

GameController::GameController(const ordered_json& record) {
    LoadJSON(record);
}

// Merges into the existing record: a button that is absent or unreadable keeps its value, so
// defaults set beforehand survive.
void GameController::LoadJSON(const ordered_json& record) {
    if (!record.is_object()) return;
    if (auto it = record.find("Name"); it != record.end() && it->is_string())
        Name = it->get<std::string>();
    for (const auto& b : kButtons) {
        auto it = record.find(b.name);
        if (it == record.end()) continue;
        const std::string text = TextOf(*it);
        // A value may carry a name after a comma. "16,LB,x" stores 16 and registers "LB", ignoring
        // what follows the second comma; plain "16" stores the code and registers no name.
        const size_t comma = text.find(',');
        int32_t value = 0;
        if (!ParseInt32(text.substr(0, comma), value)) {
            engine::Log::Warning(std::string("controller record: the value of ") + b.name +
                                 " is not a number");
            continue;
        }
        this->*b.field = value;
        if (comma != std::string::npos) {
            std::string rest = text.substr(comma + 1);
            ActiveController::AddMappingWithName(value, rest.substr(0, rest.find(',')));
        }
    }
    // Unlike the buttons, this flag is reset first, so a record without InvertY, or with one of
    // another type, ends up false. Text counts as true only if it reads "true" in any case, with
    // outer spaces ignored.
    IsReverseY = false;
    if (auto it = record.find("InvertY"); it != record.end()) {
        if (it->is_boolean())
            IsReverseY = it->get<bool>();
        else if (it->is_string())
            IsReverseY = UnicodeText::ToLower(UnicodeText::Trim(it->get<std::string>())) == "true";
    }
}

// Writes bare codes: a button read from "16,LB" is saved as 16, so loading the saved record
// registers no name for it.
ordered_json GameController::SaveJSON() const {
    ordered_json r = ordered_json::object();
    r["Name"] = Name;
    for (const auto& b : kButtons) r[b.name] = this->*b.field;
    r["InvertY"] = IsReverseY;
    return r;
}

// ---- ControllerConfig

ControllerConfig::ControllerConfig() = default;
ControllerConfig::~ControllerConfig() = default;

// Returns null while no owner is installed. The raw pointer is valid only as long as someone else,
// normally the owner, holds the config.
ControllerConfig* ControllerConfig::Instance() {
    auto& cache = InstanceCache();
    if (auto held = cache.lock()) return held.get();
    // Asked again while no owner has answered, so a later one is found.
    auto* owner = Installed<IControllerConfigOwner>::Get();
    if (!owner) return nullptr;
    auto config = owner->ControllerConfigManager();
    cache = config;
    return config.get();
}

std::string ControllerConfig::FILE_PATH() {
    return engine::Files::DataPath().string() + "/controller.txt";
}

std::string ControllerConfig::DownloadedPresetsPath() {
    return GameConfigs::SETTING_PATH() + "/updated_controller_mapping.txt";
}

std::shared_ptr<GameController> ControllerConfig::CurrentController() {
    // Comparing names is what refreshes this cache: SetController changes only the name, and the
    // mismatch makes the next call look the record up.
    if (mCurrentController && mCurrentController->Name == mCurrentControllerName)
        return mCurrentController;
    SetController(mCurrentControllerName);
    mCurrentController = GetController(mCurrentControllerName);
    return mCurrentController;
}

void ControllerConfig::SetController(const std::string& deviceName) {
    // Defaults are built only for a name not in the list, so a known device keeps its loaded or
    // changed codes.
    if (!GetController(deviceName))
        mListController.push_back(GetControllerDefaultSetting(deviceName));
    mCurrentControllerName = deviceName;
}

std::shared_ptr<GameController> ControllerConfig::GetController(
    const std::string& deviceName) const {
    for (auto& c : mListController)
        if (c->Name == deviceName) return c;
    return nullptr;
}

void ControllerConfig::LoadPresets() {
    const std::string downloaded = DownloadedPresetsPath();
    if (engine::Files::IsFile(downloaded)) {
        mControllerData = ParsePresets(engine::Files::ReadText(downloaded));
        if (mControllerData) return;
        engine::Log::Warning(
            "the downloaded controller presets cannot be read; using the packaged ones");
    }
    // If this fails too, mControllerData stays null; callers use the fixed codes, and the next
    // unknown device triggers another attempt.
    mControllerData = ParsePresets(engine::Resources::LoadText(kPackagedPresets));
    if (!mControllerData)
        engine::Log::Error("the packaged controller presets are missing or malformed");
}

std::shared_ptr<GameController> ControllerConfig::GetControllerDefaultSetting(
    const std::string& deviceName) {
    auto record = std::make_shared<GameController>(deviceName);
    if (!mControllerData) LoadPresets();
    bool matched = false;
    if (mControllerData) {
        // The search goes on after a match. A later preset naming the same device is loaded over
        // the earlier one, replacing the buttons it has and keeping the others.
        for (auto& [label, preset] : mControllerData->items()) {
            if (!preset.is_object()) continue;
            auto model = preset.find("_model");
            if (model == preset.end() || !model->is_string()) continue;
            const std::string models = model->get<std::string>();
            size_t start = 0;
            for (;;) {
                // Splits "_model" at each bar. In "Pad A | Pad B" the bar is at 6, giving "Pad A"
                // after trimming; the next pass starts at 7, finds no bar, takes the rest as "Pad
                // B" and stops. The comparison is exact, including case.
                size_t bar = models.find('|', start);
                std::string listed = UnicodeText::Trim(
                    models.substr(start, bar == std::string::npos ? bar : bar - start));
                if (listed == deviceName) {
                    // Emptied before LoadJSON registers this preset's names, so that entries of a
                    // device set up earlier do not remain.
                    ActiveController::buttonData.clear();
                    ActiveController::buttonData.emplace_back("Name", deviceName);
                    record->LoadJSON(preset);
                    ActiveController::PrintControllerMapping();
                    engine::Log::Info("input: '" + deviceName + "' takes the preset '" + label +
                                      "'");
                    matched = true;
                }
                if (bar == std::string::npos) break;
                start = bar + 1;
            }
        }
    }
    // The same eight codes appear in the record's fields, in the name pairs and in the log text,
    // so a change to one has to be made in all three.
    if (!matched) {
        record->A = 1, record->B = 2, record->X = 4, record->Y = 8;
        record->L1 = 16, record->L2 = 64, record->R1 = 32, record->R2 = 128;
        auto& names = ActiveController::buttonData;
        names.clear();
        names.emplace_back("Name", deviceName);
        for (auto [value, name] : {std::pair{1, "A"},
                                   {2, "B"},
                                   {4, "X"},
                                   {8, "Y"},
                                   {16, "L1"},
                                   {64, "L2"},
                                   {32, "R1"},
                                   {128, "R2"}})
            ActiveController::AddMappingWithName(value, name);
        engine::Log::Info("input: no preset names '" + deviceName +
                          "'; its buttons are the standard ones: 1 A, 2 B, 4 X, 8 Y, 16 L1, "
                          "32 R1, 64 L2, 128 R2");
    }
    return record;
}

ordered_json ControllerConfig::SaveJSON() {
    if (!mRawData) mRawData = std::make_unique<ordered_json>();
    ordered_json& raw = *mRawData;
    // Rebuilt from nothing on each save, so removed records leave no trace. The caller gets a
    // copy, while mRawData keeps the document.
    raw = ordered_json::object();
    raw["CurrentControllerName"] = mCurrentControllerName;
    ordered_json list = ordered_json::array();
    for (auto& c : mListController) list.push_back(c->SaveJSON());
    raw["ListController"] = std::move(list);
    return raw;
}

void ControllerConfig::LoadJSON(const ordered_json& data) {
    if (!data.is_object()) return;
    if (auto it = data.find("CurrentControllerName"); it != data.end() && it->is_string())
        mCurrentControllerName = it->get<std::string>();
    auto it = data.find("ListController");
    // Without a usable list the records in memory stay, though the current name above may already
    // have changed.
    if (it == data.end() || !it->is_array()) return;
    mListController.clear();
    // Without this reset CurrentController could go on returning a record that is no longer in the
    // list, because its name still matches.
    mCurrentController.reset();
    for (auto& element : *it)
        if (element.is_object())
            mListController.push_back(std::make_shared<GameController>(element));
    // Removes at most one kNoDevice record, the last one, and only if others exist; a list holding
    // just that record keeps it.
    if (mListController.size() > 1) {
        for (auto r = mListController.rbegin(); r != mListController.rend(); ++r)
            if ((*r)->Name == kNoDevice) {
                // A reverse iterator's base is one place past its element, hence the step with
                // next. For the last of three, r.base() is the end and next(r).base() is index 2,
                // the element itself.
                mListController.erase(std::next(r).base());
                break;
            }
    }
}
