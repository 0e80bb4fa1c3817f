/*
 * Keeps two static tables, function codes to button names and button values to printed names, and
 * moves the first between memory and JSON. A load tries the custom file, then falls back to the
 * packaged table; both texts go through the same strict parser, which fills a scratch list and
 * hands it over only on success. Saving joins the names with a comma, the form the parser splits
 * again. Lookups are linear scans over vectors, which keep the entries in file order.
 */
#include "input/ActiveController.h"

#include <cerrno>
#include <nlohmann/json.hpp>

#include "common/ReadFile.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "framework/CorvaneDebug.h"
#include "framework/GameConfigs.h"
#include "framework/StringFormat.h"
#include "framework/UnicodeText.h"

namespace {

// Empty pieces are kept and nothing is trimmed: "A,,B" gives three parts, "A," gives "A" and an
// empty one, and an empty text gives one empty part. A list parsed from a file therefore has at
// least one element.
std::vector<std::string> SplitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        parts.push_back(
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

// Reads the members of one flat JSON object in order, keeping the first of each name. Nested
// values are skipped; numbers and booleans count by their text.
class FlatObjectReader : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit FlatObjectReader(std::vector<ActiveController::MappingEntry>& out) : out_(out) {}

    bool null() override { return Scalar("null"); }
    bool boolean(bool v) override { return Scalar(v ? "true" : "false"); }
    bool number_integer(number_integer_t v) override { return Scalar(std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) override { return Scalar(std::to_string(v)); }
    // Uses the number's source text, so 1.50 stays "1.50" and is not reformatted.
    bool number_float(number_float_t, const string_t& s) override { return Scalar(s); }
    bool string(string_t& v) override { return Scalar(v); }
    bool binary(binary_t&) override { return Scalar(""); }
    bool start_object(std::size_t) override { return Open(true); }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_array() override { return Close(); }
    bool key(string_t& k) override {
        // Names inside nested objects are ignored; only members of the outer object become keys.
        if (depth_ == 1) key_ = k;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        failed_ = true;
        // Returning false ends the parse, here and in the handlers below.
        return false;
    }
    bool ok() const { return !failed_ && sawObject_; }

private:
    // Depth 0 is outside any object, 1 is directly inside the outer one, and more is nested. In
    // {"a":{"b":1},"c":"X"} the 1 arrives at depth 2 and is dropped, "X" arrives at depth 1 and is
    // stored under "c", and "a" gets no entry.
    bool Scalar(const std::string& text) {
        if (depth_ == 0) return false;  // the text is not an object
        if (depth_ == 1) Add(text);
        return true;
    }
    bool Open(bool object) {
        if (depth_ == 0) {
            // A top-level array is refused before the depth changes.
            if (!object) return false;
            sawObject_ = true;
        }
        ++depth_;
        return true;
    }
    bool Close() {
        --depth_;
        return true;
    }
    void Add(const std::string& text) {
        for (auto& e : out_)
            if (e.first == key_) return;  // a repeated member is skipped
        out_.emplace_back(key_, SplitAtCommas(text));
    }

    std::vector<ActiveController::MappingEntry>& out_;
    std::string key_;
    int depth_ = 0;
    bool sawObject_ = false;
    bool failed_ = false;
};

}  // namespace

std::string ActiveController::savedMappingFile() {
    return GameConfigs::SETTING_PATH() + "/custom_button_mapping.txt";
}

bool ActiveController::ParseMapping(std::string_view text, std::vector<MappingEntry>& out) {
    std::vector<MappingEntry> entries;
    // The reader holds a reference to this local list, so a text that breaks halfway leaves the
    // caller's table untouched.
    FlatObjectReader reader(entries);
    // The last argument makes the parse strict: anything but white space after the closing brace
    // is an error.
    bool parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &reader,
                                            nlohmann::json::input_format_t::json, true);
    if (!parsed || !reader.ok()) return false;
    out = std::move(entries);
    return true;
}

void ActiveController::LoadMappingData(bool loadDefault) {
    mappingData.clear();
    const std::string custom = savedMappingFile();
    if (!loadDefault) {
        common::Error err;
        auto text = engine::Files::ReadText(custom, kMaxMappingBytes, &err);
        if (text && ParseMapping(*text, mappingData)) return;
        mappingData.clear();
        // The file was read but did not parse, or it is over the size cap. Its content is at
        // fault, so it is moved out of the way, where a later save cannot replace it. Other read
        // errors may pass, so those leave the file in place.
        if (text || err.code == EFBIG) {
            const std::string what = text ? custom + " is not a button mapping" : err.message;
            common::Error moved;
            if (auto aside = common::MoveAside(custom, &moved))
                engine::Log::Error("button mapping: " + what + "; it is kept as " +
                                   aside->filename().string() + ", the default mapping is used");
            else
                engine::Log::Error("button mapping: " + what +
                                   "; the default mapping is used (it cannot be moved aside: " +
                                   moved.message + ")");
        } else if (err.code != ENOENT) {
            // A file left as it is fails the same way at every load: said once per run.
            static std::string reported;
            const std::string line = "button mapping: " + err.message +
                                     "; the default mapping is used and the file is left as it is";
            // Only a repeat of the last line is suppressed; a different error is logged and then
            // becomes the one remembered.
            if (line != reported) engine::Log::Error(line);
            reported = line;
        }
    }
    // Reached when the default was asked for and after every way the custom file can fail.
    auto packaged =
        engine::Resources::LoadText(kDefaultMappingResource, engine::Resources::kMaxTableBytes);
    if (!packaged || !ParseMapping(*packaged, mappingData)) {
        mappingData.clear();
        engine::Log::Error("the packaged button mapping is missing or malformed");
    }
}

bool ActiveController::SaveMappingData() {
    // The ordered variant keeps the table's order in the file; plain nlohmann::json would sort the
    // keys.
    nlohmann::ordered_json obj = nlohmann::ordered_json::object();
    for (auto& [code, names] : mappingData) {
        if (names.empty())
            obj[code] = "";
        else if (names.size() > 1)
            obj[code] = names[0] + "," + names[1];
        else
            obj[code] = names[0];
    }
    // With the replace handler, invalid UTF-8 in a name becomes the replacement character; the
    // default handler would throw.
    std::string text = obj.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    engine::Files::CreateDirectory(GameConfigs::SETTING_PATH());
    if (!engine::Files::WriteAtomic(savedMappingFile(), text)) {
        engine::Log::Error("the custom button mapping could not be written");
        return false;
    }
    return true;
}

std::string ActiveController::GetButtonNameFromID(int id) {
    const std::string key = std::to_string(id);
    for (auto& [k, v] : buttonData)
        if (k == key) return v;
    return StringFormat("not found ({0})", id);
}

// The scan does not stop at a match, which is how the last one wins. The separate flag tells no
// match from a match whose key is empty.
std::string ActiveController::GetButtonIDFromName(const std::string& name) {
    const std::string wanted = UnicodeText::ToLower(name);
    std::string found;
    bool any = false;
    for (auto& [k, v] : buttonData)
        if (UnicodeText::ToLower(v) == wanted) found = k, any = true;
    return any ? found : StringFormat("not found ({0})", name);
}

bool ActiveController::AddMappingWithName(int inputControlType, const std::string& name) {
    const std::string key = std::to_string(inputControlType);
    for (auto& [k, v] : buttonData)
        if (k == key) {
            engine::Log::Warning("button value " + key + " is named twice; '" + name +
                                 "' is skipped");
            return false;
        }
    buttonData.emplace_back(key, name);
    return true;
}

// The pointer leads into mappingData, so it must not be kept across a load, a reset or an added
// entry.
std::vector<std::string>* ActiveController::FindMapping(std::string_view code) {
    for (auto& e : mappingData)
        if (e.first == code) return &e.second;
    return nullptr;
}

void ActiveController::PrintControllerMapping() {
    std::string text = "MAPPING DATA\n";
    for (auto& [k, v] : buttonData) text += k + " = " + v + "\n";
    CorvaneDebug::Log("CONTROL", text);
}

void ActiveController::ResetForTesting() {
    mappingData.clear();
    buttonData.clear();
    isInMappingMode = false;
}
