/*
 * Turns JSON replies of the backend into typed records and reports an unreadable shape as nullopt.
 * ParseJson is the gate for raw text: ReadEnvelope passes a body through it and splits off the
 * payload, which the caller then hands to the reader for the expected record. Most record readers
 * insist only on an object and let odd members fall back to zero, false or "". The cell list, the
 * upload header and the controller mapping are stricter, and one bad member there refuses the
 * whole input. The functions keep no state between calls.
 */
#include "backend/CorvaneReplies.h"

#include <charconv>
#include <limits>
#include <set>

#include "common/Strings.h"

namespace corvane_replies {

namespace {

// Deepest bracket nesting outside strings, stopping early past the limit.
bool NestsWithin(std::string_view text, int limit) {
    // Counts brackets without checking that they match, which is left to the parser. With a limit
    // of 1, {"a":"[["} passes because the inner brackets are text, while {"a":[]} stops at its
    // second opening bracket.
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // An escape covers exactly one character. In "a\\" the second backslash is used up by
            // the first, so the quote after it closes the string; in "a\"[" the quote does not,
            // and the bracket stays uncounted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// Treats a value that is not an object like an object lacking the key, so callers may pass any
// JSON value. The pointer refers into `object` and is good only while that value lives unchanged.
const Json* Member(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// All or nothing: the first item that `read` refuses discards those already read. An empty array
// is a valid result with no records, distinct from nullopt.
template <class T, class F>
std::optional<std::vector<T>> ReadArray(const Json& array, F read) {
    if (!array.is_array()) return std::nullopt;
    std::vector<T> out;
    out.reserve(array.size());
    for (const auto& item : array) {
        auto record = read(item);
        if (!record) return std::nullopt;
        out.push_back(std::move(*record));
    }
    return out;
}

}  // namespace

std::optional<Json> ParseJson(std::string_view text) {
    if (!NestsWithin(text, kMaxDepth)) return std::nullopt;
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // which must be tested before any use.
    Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return std::nullopt;
    return doc;
}

std::optional<Envelope> ReadEnvelope(std::string_view body) {
    auto doc = ParseJson(body);
    if (!doc || !doc->is_object()) return std::nullopt;
    Envelope e;
    e.status = Int(*doc, "status");
    e.code = Int(*doc, "code");
    e.message = Text(*doc, "message");
    // The payload is moved out instead of copied, which is fine because `doc` is local and
    // `status`, `code` and `message` have already been read. A missing member leaves the
    // envelope's default in place.
    if (auto it = doc->find("data"); it != doc->end()) e.data = std::move(*it);
    if (auto it = doc->find("datas"); it != doc->end()) e.datas = std::move(*it);
    return e;
}

std::optional<int32_t> Int32(const Json& v) {
    // Unsigned has to be tested first, because the library's is_number_integer is true for
    // unsigned values too. Read as int64_t, 18446744073709551615 would turn into -1 and pass the
    // range check below; here it is refused, as is 3000000000. Fractions such as 1.0 match neither
    // branch.
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
        return static_cast<int32_t>(u);
    }
    if (v.is_number_integer()) {
        auto i = v.get<int64_t>();
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return static_cast<int32_t>(i);
    }
    return std::nullopt;
}

// Only texts and whole numbers have a text form: 42 gives "42", while 4.5, true, null, arrays and
// objects give nullopt.
std::optional<std::string> TextForm(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_unsigned()) return std::to_string(v.get<uint64_t>());
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    return std::nullopt;
}

// A missing, mistyped or out-of-range member all read as 0, so a caller cannot tell them from a
// real 0. Use Int32 where that matters.
int32_t Int(const Json& object, const char* key) {
    const Json* m = Member(object, key);
    return m ? Int32(*m).value_or(0) : 0;
}

std::string Text(const Json& object, const char* key) {
    const Json* m = Member(object, key);
    return m ? TextForm(*m).value_or("") : "";
}

bool Bool(const Json& object, const char* key) {
    const Json* m = Member(object, key);
    return m && m->is_boolean() && m->get<bool>();
}

std::optional<TokenResult> ReadTokenResult(const Json& d) {
    if (!d.is_object()) return std::nullopt;
    return TokenResult{Text(d, "accessToken"), Text(d, "refreshToken"), Text(d, "expireDate"),
                       Text(d, "time")};
}

std::optional<std::string> ReadPlayerId(const Json& d) {
    const Json* m = Member(d, "playerId");
    if (!m) return std::nullopt;
    return TextForm(*m);
}

std::optional<std::vector<GameCellDownloadDTO>> ReadCellList(const Json& d) {
    // A record is read whole or the list is refused: a sync must not act on cells it
    // misread. Each member is a text (or null, read as ""), and the id is not empty.
    auto text = [](const Json& c, const char* key, std::string& out) {
        // Stricter than Text: a number is refused, so "checksum": 123 in one cell makes ReadArray
        // drop the whole list.
        const Json* m = Member(c, key);
        if (!m || m->is_null()) return true;
        if (!m->is_string()) return false;
        out = m->get<std::string>();
        return true;
    };
    return ReadArray<GameCellDownloadDTO>(
        d, [&](const Json& c) -> std::optional<GameCellDownloadDTO> {
            if (!c.is_object()) return std::nullopt;
            GameCellDownloadDTO cell;
            // A missing or null id passes `text` and leaves the field "", so the empty test
            // catches those cases too.
            if (!text(c, "gameCellId", cell.gameCellId) || cell.gameCellId.empty() ||
                !text(c, "dateUpdate", cell.dateUpdate) || !text(c, "checksum", cell.checksum) ||
                !text(c, "url", cell.url) || !text(c, "lang", cell.lang) ||
                !text(c, "cheat", cell.cheat) || !text(c, "category", cell.category))
                return std::nullopt;
            return cell;
        });
}

std::optional<GameCellDTO> ReadGameCell(const Json& d) {
    if (!d.is_object()) return std::nullopt;
    GameCellDTO c;
    c.checksum = Text(d, "checksum");
    c.dateCreate = Text(d, "dateCreate");
    c.dateUpdate = Text(d, "dateUpdate");
    c.gameCellId = Text(d, "gameCellId");
    c.hoursNumber = Int(d, "hoursNumber");
    c.platformOS = Text(d, "platformOS");
    c.status = Text(d, "status");
    c.lang = Text(d, "lang");
    c.cheat = Text(d, "cheat");
    c.category = Text(d, "category");
    return c;
}

std::optional<UploadForm> ReadUploadHeader(const Json& d) {
    if (!d.is_object()) return std::nullopt;
    UploadForm form;
    bool haveUrl = false;
    // Every member other than the address becomes a form field, in the order the document
    // iterates. A value without a text form refuses the header, since leaving the field out would
    // send an incomplete pre-signed form.
    for (auto it = d.begin(); it != d.end(); ++it) {
        auto value = TextForm(it.value());
        if (!value) return std::nullopt;
        if (it.key() == "actionUrl") {
            form.actionUrl = *value;
            haveUrl = true;
        } else {
            form.fields.emplace_back(it.key(), *value);
        }
    }
    if (!haveUrl || form.actionUrl.empty()) return std::nullopt;
    return form;
}

std::optional<ForceUpdateResponse> ReadForceUpdate(const Json& d) {
    // Must be a real boolean: reading a damaged reply through Bool would yield false and look like
    // a genuine "not supported" answer. The other two members may default.
    const Json* supported = Member(d, "supported");
    if (!supported || !supported->is_boolean()) return std::nullopt;
    return ForceUpdateResponse{supported->get<bool>(), Text(d, "downloadUrl"), Int(d, "version")};
}

std::optional<NewsletterAnswer> ReadNewsletter(const Json& d) {
    if (!d.is_string()) return std::nullopt;
    // The payload is a text that itself holds a JSON document, so it is parsed a second time. The
    // outer depth check skipped brackets inside strings, which makes the check in this call the
    // one that covers the inner document.
    auto inner = ParseJson(d.get_ref<const std::string&>());
    if (!inner || !inner->is_object()) return std::nullopt;
    NewsletterAnswer a;
    a.status = Text(*inner, "status");
    a.subscribed = a.status == "subscribed";
    if (!a.subscribed) {
        a.title = Text(*inner, "title");
        a.detail = Text(*inner, "detail");
    }
    return a;
}

std::optional<RegionList> ReadRegionList(std::string_view text) {
    auto doc = ParseJson(text);
    if (!doc || !doc->is_object()) return std::nullopt;
    const Json* response = Member(*doc, "RESPONSE");
    const Json* config = Member(*doc, "configuration");
    if (!response || !response->is_array() || !config || !config->is_object()) return std::nullopt;
    RegionList list;
    for (const auto& r : *response) {
        // Entries of the wrong type are skipped and the rest kept, unlike in ReadArray. Both
        // top-level sections are still required.
        if (!r.is_object()) continue;
        list.RESPONSE.push_back(
            {Text(r, "country"), Text(r, "age"), Text(r, "upper"), Text(r, "lower")});
    }
    list.configuration = {Text(*config, "uselocalname"), Text(*config, "name"),
                          Text(*config, "enableadvancedcontrolsetting")};
    return list;
}

std::optional<CloudGameDataResult> ReadGameData(const Json& d) {
    if (!d.is_object()) return std::nullopt;
    return CloudGameDataResult{Text(d, "_id"), Text(d, "gameId"), Text(d, "userId"),
                               Text(d, "status")};
}

namespace {
// Finds the list in either place a reply may carry it, inside `data` or beside it, and prefers the
// inner one. The result points into the envelope, so it must not outlive it.
const Json* Datas(const Envelope& e) {
    if (const Json* inner = Member(e.data, "datas"); inner && inner->is_array()) return inner;
    if (e.datas.is_array()) return &e.datas;
    return nullptr;
}
}  // namespace

std::optional<std::vector<CloudGameDataResult>> ReadGameDataList(const Envelope& e) {
    if (const Json* list = Datas(e)) return ReadArray<CloudGameDataResult>(*list, ReadGameData);
    // Without a list, `data` itself is taken as the one record: {"data":{"_id":"7"}} gives a
    // vector of one. ReadOlderCellList has no such fallback and returns nullopt.
    auto one = ReadGameData(e.data);
    if (!one) return std::nullopt;
    return std::vector<CloudGameDataResult>{std::move(*one)};
}

std::optional<CloudCellDataResult> ReadOlderCell(const Json& d) {
    if (!d.is_object()) return std::nullopt;
    CloudCellDataResult c;
    c._id = Text(d, "_id");
    c.gameDataId = Text(d, "gameDataId");
    c.datePlayUpdate = Text(d, "datePlayUpdate");
    c.fileUrl = Text(d, "fileUrl");
    c.checkSum = Text(d, "checkSum");
    c.hoursNumber = Int(d, "hoursNumber");
    c.platformOS = Text(d, "platformOS");
    c.status = Text(d, "status");
    c.flagSaveAmazonS3 = Bool(d, "flagSaveAmazonS3");
    return c;
}

std::optional<std::vector<CloudCellDataResult>> ReadOlderCellList(const Envelope& e) {
    const Json* list = Datas(e);
    if (!list) return std::nullopt;
    return ReadArray<CloudCellDataResult>(*list, ReadOlderCell);
}

std::optional<CloudCellUploadResult> ReadOlderUpload(const Json& d) {
    if (!d.is_object()) return std::nullopt;
    return CloudCellUploadResult{Text(d, "datePlayUpdate"), Text(d, "fileUrl"), Text(d, "cellName"),
                                 Text(d, "id")};
}

std::optional<CloudControllerConfigResult> ReadControllerConfig(const Json& d) {
    if (!d.is_object()) return std::nullopt;
    return CloudControllerConfigResult{Text(d, "_id"), Text(d, "gameDataId"), Text(d, "userId"),
                                       Text(d, "status"), Text(d, "fileUrl")};
}

std::optional<CloudControllerConfigUploadResult> ReadControllerConfigUpload(const Json& d) {
    if (!d.is_object()) return std::nullopt;
    return CloudControllerConfigUploadResult{Text(d, "_id"), Text(d, "gameDataId"),
                                             Text(d, "userId"), Text(d, "fileUrl"),
                                             Text(d, "status")};
}

// Accepts a mapping text only if every preset under "Android" has the shape checked below; one bad
// preset refuses it all. An empty "Android" object passes, and buttons may be absent.
bool IsUsableControllerMapping(std::string_view text, size_t maxBytes) {
    if (text.empty() || text.size() > maxBytes) return false;
    auto doc = ParseJson(text);
    if (!doc || !doc->is_object()) return false;
    const Json* presets = Member(*doc, "Android");
    if (!presets || !presets->is_object()) return false;
    static const char* kButtons[] = {"A", "B", "X", "Y", "L1", "L2", "R1", "R2"};
    for (const auto& preset : *presets) {
        if (!preset.is_object()) return false;
        const Json* model = Member(preset, "_model");
        if (!model || !model->is_string()) return false;
        if (const Json* name = Member(preset, "Name"); name && !name->is_string()) return false;
        // Fresh for each preset, so two presets may use the same button values.
        std::set<std::string> values;
        for (const char* button : kButtons) {
            const Json* v = Member(preset, button);
            if (!v) continue;
            if (!v->is_string()) return false;
            const std::string& s = v->get_ref<const std::string&>();
            std::string_view head(s);
            size_t comma = head.find(',');
            // Keeps the part before the first comma, or the whole text when there is none. For
            // "96,A" the comma is at 2 and the head is "96", which from_chars must consume
            // entirely; "96x", "+96", " 96" and values beyond int32_t are refused.
            head = head.substr(0, comma);
            int32_t n = 0;
            auto [p, ec] = std::from_chars(head.data(), head.data() + head.size(), n);
            if (head.empty() || ec != std::errc() || p != head.data() + head.size()) return false;
            // The button-name table is keyed by that text: a second one would collide.
            if (comma != std::string_view::npos && !values.insert(std::string(head)).second)
                return false;
        }
        // Optional, and either a JSON boolean or the words true and false in any letter case.
        if (const Json* inv = Member(preset, "InvertY")) {
            if (inv->is_string()) {
                const std::string& s = inv->get_ref<const std::string&>();
                if (!common::EqualsNoCase(s, "true") && !common::EqualsNoCase(s, "false"))
                    return false;
            } else if (!inv->is_boolean()) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace corvane_replies
