/*
 * Turns the promotion metadata, a JSON text, into a VLQPromoMetaData. ParseMetadata checks size
 * and nesting, picks a meta root through the version router, then builds the ads it lists by
 * looking their names up in the document's root. Results have three outcomes: a value, none for
 * content that is missing or unusable, and a format error that is passed up and ends the parse.
 * Lookups return pointers into the parsed document, so they are valid only while it lives; what is
 * returned to the caller is copied out of it.
 */
#include "crosspromo/VLQPromoDataParser.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "common/Strings.h"
#include "crosspromo/VLQPromo.h"
#include "engine/io/Device.h"
#include "framework/CorvaneDebug.h"

namespace {

using Json = VLQPromoDataParser::Json;

constexpr std::string_view kPlatformSuffix = "-android";

const Json* Member(const Json* object, const std::string& key) {
    if (!object || !object->is_object()) return nullptr;
    auto it = object->find(key);
    return it == object->end() ? nullptr : &*it;
}

// The range from tab to carriage return also covers line feed, vertical tab and form feed,
// independent of the locale.
bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Optional sign, decimal digits, blanks around: the integer form flags and sizes are read in.
std::optional<int32_t> ParseInteger(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // After the optional sign a digit must follow at once, so "", "+", "+-5" and "- 5" are all
    // refused.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
        // Stopping here keeps the 64-bit sum from overflowing on a long run of digits. The bound
        // is one above INT32_MAX so that "-2147483648" can still pass; without a minus sign that
        // same number is refused by the check after the loop.
        if (n > 2147483648LL) return std::nullopt;
    }
    if (negative) n = -n;
    if (n > INT32_MAX || n < INT32_MIN) return std::nullopt;
    return static_cast<int32_t>(n);
}

// Going through the text form makes 300, 300.0 and "300" all read as 300. 1.5 fails at its point
// and true fails at its first letter. The message quotes at most 64 bytes of the value, which may
// be a large array or object.
PromoResult<int32_t> ToInteger(const Json& value, std::string_view name) {
    auto text = VLQPromoDataParser::TextForm(value);
    if (text)
        if (auto n = ParseInteger(*text)) return *n;
    return PromoFormatError{"\"" + std::string(name) +
                            "\" is not an integer: " + value.dump().substr(0, 64)};
}

// Deepest nesting of arrays and objects, counted without parsing; stops past `limit`.
int NestingDepth(std::string_view text, int limit) {
    // Brackets inside strings do not count, and an escaped quote does not end a string:
    // {"a":["]"]} has depth 2. Whether brackets match is not checked here; Json::parse refuses
    // unbalanced text afterwards.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
            // One level past the limit is enough for the caller to refuse the text, so the rest is
            // not scanned.
            if (deepest > limit) break;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

// Carries an error from one result type into another, since PromoResult<bool> and
// PromoResult<int32_t> do not convert into each other. Call it only on a failed result: the error
// text of a good one is empty, yet the caller would still report a failure.
template <class T>
PromoFormatError Forward(const PromoResult<T>& r) {
    return PromoFormatError{r.error()};
}

}  // namespace

// ---------------------------------------------------------------- property reader

const Json* VLQPromoDataParser::FindProperty(const Json* object, std::string_view name) {
    const std::string plain(name);
    // The override wins by being present and not null, whatever its kind. An "Ads-android" holding
    // a number therefore hides a valid "Ads" array, and GetPropertyAsObjList then gives none.
    if (const Json* v = Member(object, plain + std::string(kPlatformSuffix)); v && !v->is_null())
        return v;
    const Json* v = Member(object, plain);
    return v && !v->is_null() ? v : nullptr;
}

PromoResult<int32_t> VLQPromoDataParser::GetPropertyAsInt(const Json* object, std::string_view name,
                                                          int32_t defaultValue) {
    const Json* v = FindProperty(object, name);
    if (!v) return defaultValue;
    return ToInteger(*v, name);
}

PromoResult<bool> VLQPromoDataParser::GetPropertyAsBool(const Json* object, std::string_view name,
                                                        bool defaultValue) {
    const Json* v = FindProperty(object, name);
    if (!v) return defaultValue;
    auto n = ToInteger(*v, name);
    if (!n) return Forward(n);
    return n.value() != 0;
}

std::optional<std::string> VLQPromoDataParser::GetPropertyAsString(const Json* object,
                                                                   std::string_view name) {
    const Json* v = FindProperty(object, name);
    return v ? TextForm(*v) : std::nullopt;
}

const Json* VLQPromoDataParser::GetPropertyAsObjList(const Json* object, std::string_view name) {
    const Json* v = FindProperty(object, name);
    return v && v->is_array() ? v : nullptr;
}

const Json* VLQPromoDataParser::GetPropertyAsDic(const Json* object, std::string_view name) {
    const Json* v = FindProperty(object, name);
    return v && v->is_object() ? v : nullptr;
}

std::optional<std::string> VLQPromoDataParser::TextForm(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string:
            return value.get_ref<const std::string&>();
        case Json::value_t::number_integer:
            return std::to_string(value.get<int64_t>());
        case Json::value_t::number_unsigned:
            return std::to_string(value.get<uint64_t>());
        case Json::value_t::number_float: {
            double d = value.get<double>();
            char buf[64];
            // Whole numbers below 1e15 print without point or exponent, so 300.0 can be read as an
            // integer; -0.0 gives "-0", which ParseInteger reads as 0. The bound also keeps the
            // text well inside the buffer.
            if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
                std::snprintf(buf, sizeof buf, "%.0f", d);
                return std::string(buf);
            }
            // Gives the shortest text that reads back as the same double, so 0.1 stays "0.1" and
            // does not gain extra digits.
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
            if (ec != std::errc()) return std::nullopt;
            return std::string(buf, end);
        }
        case Json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        default:
            return std::nullopt;
    }
}

// ---------------------------------------------------------------- documents

std::optional<Json> VLQPromoDataParser::ParseJson(std::string_view text) {
    if (text.size() > kMaxDocumentBytes) return std::nullopt;
    // Runs before the parser so that no deeply nested tree is built. A text exactly 32 levels deep
    // passes; a deeper one comes back as 33.
    if (NestingDepth(text, kMaxDepth) > kMaxDepth) return std::nullopt;
    // The last argument turns exceptions off: malformed text, including an empty one, yields a
    // discarded value that the next line turns into none.
    Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return std::nullopt;
    return doc;
}

PromoResult<std::optional<VLQPromoMetaData>> VLQPromoDataParser::ParseMetadata(
    std::string_view text) {
    return ParseMetadata(text, VLQPromo::Config(), engine::Screen::width(),
                         engine::Screen::height());
}

PromoResult<std::optional<VLQPromoMetaData>> VLQPromoDataParser::ParseMetadata(
    std::string_view text, const VLQPromoConfiguration& config, int screenWidth, int screenHeight) {
    using Out = std::optional<VLQPromoMetaData>;
    auto doc = ParseJson(text);
    if (!doc || !doc->is_object()) {
        CorvaneDebug::LogError("[VLQPromo] the metadata is not a JSON object");
        return Out();
    }
    // This and the other pointers below lead into doc, which ends with this function; the strings
    // kept in data are copies.
    const Json* root = &*doc;
    const Json* router = GetPropertyAsDic(root, config.RouterPropertyName);
    if (!router) {
        CorvaneDebug::LogError("[VLQPromo] the metadata has no version router");
        return Out();
    }
    auto key = ParseVersionRouter(*router, config.AppVersion);
    if (!key) return Forward(key);
    if (!key.value()) {
        CorvaneDebug::LogError("[VLQPromo] no router version for " + config.AppVersion.ToString());
        return Out();
    }
    // at() finds its key because ParseVersionRouter took it from this same router. The value names
    // the meta root, so several versions can share one.
    auto rootName = TextForm(router->at(*key.value()));
    const Json* meta = rootName ? GetPropertyAsDic(root, *rootName) : nullptr;
    if (!meta) {
        CorvaneDebug::LogError("[VLQPromo] the metadata has no meta root for " + *key.value());
        return Out();
    }

    VLQPromoMetaData data;
    // A missing flag means disabled. The ads are still parsed in that case, so a format error in
    // one of them fails a disabled document as well.
    auto enabled = GetPropertyAsBool(meta, "SystemEnabled", false);
    if (!enabled) return Forward(enabled);
    data.IsSystemEnabled = enabled.value();
    // Only the name is stored; whether it matches one of the ads below is not checked here.
    data.launchButtonMeta.FirstAd = GetPropertyAsString(meta, "FirstAd");
    data.PressToPlayString = FindPressToPlayString(root, config.LanguageId);

    const Json* ads = GetPropertyAsObjList(meta, "Ads");
    if (!ads) {
        CorvaneDebug::LogError("[VLQPromo] the meta root has no \"Ads\"");
        return Out();
    }
    // Ads keep the order of the list, but refused ones leave no gap: with A, B and C listed and B
    // disabled, C gets index 1. A name listed twice gives two ads. If all are refused, the
    // metadata is still returned with an empty list.
    for (const Json& element : *ads) {
        auto name = TextForm(element);
        if (!name) continue;
        const Json* adObject = GetPropertyAsDic(root, *name);
        if (!adObject) {
            CorvaneDebug::LogError("[VLQPromo] no ad named " + *name);
            continue;
        }
        auto ad = ParseAdData(*name, adObject, screenWidth, screenHeight);
        if (!ad) return Forward(ad);
        if (ad.value()) data.allAds.push_back(std::move(*ad.value()));
    }
    return Out(std::move(data));
}

PromoResult<std::optional<std::string>> VLQPromoDataParser::ParseVersionRouter(const Json& router) {
    return ParseVersionRouter(router, VLQPromo::Config().AppVersion);
}

PromoResult<std::optional<std::string>> VLQPromoDataParser::ParseVersionRouter(
    const Json& router, const VLQPromoVersion& appVersion) {
    std::optional<std::string> candidateKey;
    std::optional<VLQPromoVersion> candidate;
    if (!router.is_object()) return candidateKey;
    // An equal key ends the search at once, so keys after it are not checked for their form.
    // Otherwise the candidate only moves up: for an app at 1.3 and keys 1.0, 1.2 and 2.0, 1.0 is
    // taken first, 1.2 replaces it and 2.0 is passed over.
    for (const auto& [key, value] : router.items()) {
        auto version = VLQPromoVersion::Parse(key);
        if (!version) return PromoFormatError{"the router key \"" + key + "\" is no version"};
        if (*version == appVersion) return std::optional<std::string>(key);
        if (*version < appVersion && (!candidate || *version > *candidate)) {
            candidate = version;
            candidateKey = key;
        }
    }
    return candidateKey;
}

std::optional<std::string> VLQPromoDataParser::FindPressToPlayString(const Json* root,
                                                                     std::string_view languageId) {
    const Json* texts = GetPropertyAsDic(root, "PressToPlayString");
    if (!texts) return std::nullopt;
    // An empty text under the language id counts as missing and falls through to "default". Both
    // lookups also honour the platform suffix.
    if (auto text = GetPropertyAsString(texts, languageId); text && !text->empty()) return text;
    if (auto text = GetPropertyAsString(texts, "default"); text && !text->empty()) return text;
    return std::nullopt;
}

PromoResult<std::optional<VLQPromoAd>> VLQPromoDataParser::ParseAdData(std::string_view name,
                                                                       const Json* ad) {
    return ParseAdData(name, ad, engine::Screen::width(), engine::Screen::height());
}

PromoResult<std::optional<VLQPromoAd>> VLQPromoDataParser::ParseAdData(std::string_view name,
                                                                       const Json* ad,
                                                                       int screenWidth,
                                                                       int screenHeight) {
    using Out = std::optional<VLQPromoAd>;
    const std::string label = "[VLQPromo] ad " + std::string(name) + ": ";
    // Checked before the images are read, so a malformed size in a disabled ad does not end the
    // parse of the document. A malformed flag does.
    auto enabled = GetPropertyAsBool(ad, "enabled", false);
    if (!enabled) return Forward(enabled);
    if (!enabled.value()) {
        CorvaneDebug::Log(label + "not enabled");
        return Out();
    }
    auto store = GetPropertyAsString(ad, "storelink");
    if (!store || store->empty()) {
        CorvaneDebug::LogError(label + "no store link");
        return Out();
    }
    if (!IsStoreLink(*store)) {
        CorvaneDebug::LogError(label + "the store link is neither https nor market://");
        return Out();
    }
    auto icon = ParseTexture(GetPropertyAsDic(ad, "iconimage"));
    if (!icon) return Forward(icon);
    if (!icon.value()) {
        CorvaneDebug::LogError(label + "no usable icon");
        return Out();
    }
    const Json* images = GetPropertyAsObjList(ad, "mainimages");
    if (!images || images->empty()) {
        CorvaneDebug::LogError(label + "no main images");
        return Out();
    }
    // Ads without a store link or a usable icon have returned by now, so their main images are not
    // looked at.
    auto main = ParseMainImage(images, screenWidth, screenHeight);
    if (!main) return Forward(main);
    if (!main.value()) {
        CorvaneDebug::LogError(label + "no usable main image");
        return Out();
    }
    return Out(VLQPromoAd(std::string(name), std::move(*icon.value()), std::move(*main.value()),
                          std::move(*store)));
}

PromoResult<std::optional<VLQPromoTexture>> VLQPromoDataParser::ParseTexture(const Json* image) {
    using Out = std::optional<VLQPromoTexture>;
    // A null image reads as size 0 and gives none, while a size that is present but no integer is
    // a format error.
    auto width = GetPropertyAsInt(image, "width", 0);
    if (!width) return Forward(width);
    auto height = GetPropertyAsInt(image, "height", 0);
    if (!height) return Forward(height);
    auto url = GetPropertyAsString(image, "url");
    // A size below 0 is no size either: nothing could be drawn or compared from it.
    if (width.value() <= 0 || height.value() <= 0 || !url || url->empty()) return Out();
    return Out(VLQPromoTexture(std::move(*url), static_cast<float>(width.value()),
                               static_cast<float>(height.value())));
}

PromoResult<std::optional<VLQPromoTexture>> VLQPromoDataParser::ParseMainImage(const Json* images) {
    return ParseMainImage(images, engine::Screen::width(), engine::Screen::height());
}

// The image whose height-to-width ratio (in hundredths) is nearest the screen's; among equal
// ratios the one whose height is nearest the screen's. An image of the screen's exact size is
// taken at once.
PromoResult<std::optional<VLQPromoTexture>> VLQPromoDataParser::ParseMainImage(const Json* images,
                                                                               int screenWidth,
                                                                               int screenHeight) {
    std::optional<VLQPromoTexture> best;
    if (!images || !images->is_array()) return best;
    // On a 1080x1920 screen r is 178. Given 768x1024, 720x1280 and 750x1334 in that order, the
    // first is taken with ratio 133, the second replaces it with 178, and the third, also 178,
    // wins because its height is 586 away and not 640.
    const int64_t H = screenHeight, W = screenWidth;
    const int64_t r = RatioHundredths(H, W);
    // These hold no meaning until best is set; the !best test comes first in the condition below
    // and keeps them from being compared.
    int64_t bestRatio = 0, bestHeight = 0;
    for (const Json& element : *images) {
        if (!element.is_object()) continue;
        auto texture = ParseTexture(&element);
        if (!texture) return Forward(texture);
        if (!texture.value()) continue;
        // A float holds whole numbers up to 16777216 exactly, so for sizes in that range the cast
        // gives back the parsed value and the test for equal size is reliable.
        const int64_t w = static_cast<int64_t>(texture.value()->Resolution.x);
        const int64_t h = static_cast<int64_t>(texture.value()->Resolution.y);
        const int64_t q = RatioHundredths(h, w);
        // Returning here leaves later images unread, including any malformed size among them.
        if (h == H && w == W && q == r) return std::move(texture.value());
        // Two ratios equally far from the screen's on opposite sides, such as 176 and 180 for 178,
        // do not replace each other: the earlier image stays, whatever its height.
        if (!best || std::llabs(r - q) < std::llabs(r - bestRatio) ||
            (std::llabs(H - h) < std::llabs(H - bestHeight) && q == bestRatio)) {
            best = std::move(texture.value());
            bestRatio = q;
            bestHeight = h;
        }
    }
    return best;
}

int64_t VLQPromoDataParser::RatioHundredths(int64_t height, int64_t width) {
    if (width <= 0) return 0;
    const int64_t num = height * 100;
    int64_t q = num / width, rem = num % width;
    // C++ division truncates toward zero; this step turns it into a floor so that the remainder is
    // never negative for the rounding below.
    if (rem < 0) {  // floor for a negative height
        rem += width;
        --q;
    }
    // Exact halves go to the even neighbour: 1 / 8 is 12.5 hundredths and stays 12, 3 / 8 is 37.5
    // and becomes 38. Testing against 0 matters because an odd negative q gives -1.
    if (2 * rem > width || (2 * rem == width && q % 2 != 0)) ++q;
    return q;
}

bool VLQPromoDataParser::IsStoreLink(std::string_view link) {
    auto startsNoCase = [&](std::string_view prefix) {
        return link.size() >= prefix.size() &&
               common::EqualsNoCase(link.substr(0, prefix.size()), prefix);
    };
    return (startsNoCase("https://") && link.size() > 8) ||
           (startsNoCase("market://") && link.size() > 9);
}
