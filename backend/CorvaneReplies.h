#pragma once

// Reading the backend's replies and files. Used by the client's own sources and the fuzz
// targets only: it brings in the JSON library, so keep it out of other headers.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/CorvaneRecords.h"

namespace corvane_replies {

using Json = nlohmann::ordered_json;

// Nesting deeper than this is refused before parsing.
inline constexpr int kMaxDepth = 64;

// None when the text is not JSON (or nests too deep).
std::optional<Json> ParseJson(std::string_view text);

// The reply envelope. `datas` is a top-level member "datas" of the older calls' replies
// (null when absent).
struct Envelope {
    int32_t status = 0;
    int32_t code = 0;
    std::string message;
    Json data;
    Json datas;
};
// None when the body is not a JSON object.
std::optional<Envelope> ReadEnvelope(std::string_view body);

// Member readers of an object (anything else reads as the default).
int32_t Int(const Json& object, const char* key);
std::string Text(const Json& object, const char* key);
bool Bool(const Json& object, const char* key);
// A text as itself, an integer as its decimal digits; none for anything else.
std::optional<std::string> TextForm(const Json& value);
// An integer within 32 bits; none otherwise.
std::optional<int32_t> Int32(const Json& value);

// Records from an envelope's `data`; none when `data` is not of the needed shape.
std::optional<TokenResult> ReadTokenResult(const Json& data);
// `data.playerId` in its text form.
std::optional<std::string> ReadPlayerId(const Json& data);
std::optional<std::vector<GameCellDownloadDTO>> ReadCellList(const Json& data);
std::optional<GameCellDTO> ReadGameCell(const Json& data);

struct UploadForm {
    std::string actionUrl;
    PresignedFields fields;  // every member but `actionUrl`, in reply order
};
// Needs an object of texts (numbers read as text) with a non-empty `actionUrl`.
std::optional<UploadForm> ReadUploadHeader(const Json& data);

// Needs `supported` as a boolean. `downloadUrl` is kept as sent.
std::optional<ForceUpdateResponse> ReadForceUpdate(const Json& data);

// The newsletter's `data`: a text that holds a JSON object.
struct NewsletterAnswer {
    bool subscribed = false;    // the member record's `status` is exactly "subscribed"
    std::string status;         // that status
    std::string title, detail;  // the problem record's, when not subscribed
};
std::optional<NewsletterAnswer> ReadNewsletter(const Json& data);

// "config.txt": none unless an object with an array `RESPONSE` and an object
// `configuration`. Records that are not objects are skipped.
std::optional<RegionList> ReadRegionList(std::string_view text);

// Older calls.
std::optional<CloudGameDataResult> ReadGameData(const Json& data);
// `data.datas`, else the top-level `datas`, else `data` as one record.
std::optional<std::vector<CloudGameDataResult>> ReadGameDataList(const Envelope& envelope);
std::optional<CloudCellDataResult> ReadOlderCell(const Json& data);
// `data.datas`, else the top-level `datas`.
std::optional<std::vector<CloudCellDataResult>> ReadOlderCellList(const Envelope& envelope);
std::optional<CloudCellUploadResult> ReadOlderUpload(const Json& data);
std::optional<CloudControllerConfigResult> ReadControllerConfig(const Json& data);
std::optional<CloudControllerConfigUploadResult> ReadControllerConfigUpload(const Json& data);

// The controller-mapping presets file ("controller_mapping.txt"), checked the way the
// controller files read it: an object whose member "Android" is an object of presets; each
// preset an object with a text "_model", an optional text "Name", button members "A", "B",
// "X", "Y", "L1", "L2", "R1", "R2" (when present) as texts whose part before the first comma
// is a decimal 32-bit integer, no two buttons naming the same value, and "InvertY" (when
// present) a boolean or the text true or false in any case. At most `maxBytes` long.
inline constexpr size_t kMaxControllerMappingBytes = 256 * 1024;
bool IsUsableControllerMapping(std::string_view text, size_t maxBytes = kMaxControllerMappingBytes);

}  // namespace corvane_replies
