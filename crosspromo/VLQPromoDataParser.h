#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "crosspromo/VLQPromoModel.h"

// The reason a promotion document could not be read: a value whose kind or form its reader
// cannot take (a flag given as a JSON boolean, a size of 1.5, a router key that is no version).
// It ends the parse of the whole document.
struct PromoFormatError {
    std::string message;
};

// A value read from a promotion document, or the format error that ends its parse.
template <class T>
class PromoResult {
public:
    PromoResult(T value) : value_(std::move(value)) {}
    PromoResult(PromoFormatError error) : error_(std::move(error.message)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    // The value; a default one after a format error.
    const T& value() const { return value_; }
    T& value() { return value_; }
    const std::string& error() const { return error_; }

private:
    T value_{};
    std::string error_;
    bool failed_ = false;
};

// Lookups and conversions through which every cross-promotion document is read, and the
// parser of the promotion kit's metadata. Stateless; every call looks the object up afresh.
//
// Property lookups try the name followed by "-android" first: a document carries platform
// overrides that way. An absent object (null pointer), or a value that is no JSON object,
// reads as an object without members. Values stay as the JSON reader gave them, in document
// order (ordered_json).
class VLQPromoDataParser {
public:
    using Json = nlohmann::ordered_json;

    // ---- property reader

    // The value of name + "-android" when that key is there and not null, else the value of
    // the plain name; none when that is absent or null.
    static const Json* FindProperty(const Json* object, std::string_view name);
    // The default without a value; otherwise the value's text form read as a 32-bit signed
    // integer (blanks around it and a sign allowed). Anything else (a fraction such as 1.5, a
    // word, a JSON boolean, a number out of range) is a format error.
    static PromoResult<int32_t> GetPropertyAsInt(const Json* object, std::string_view name,
                                                 int32_t defaultValue);
    // The default without a value; otherwise GetPropertyAsInt's conversion, true when not 0.
    // A flag is written as a number (0 or 1) or as a text of digits ("1").
    static PromoResult<bool> GetPropertyAsBool(const Json* object, std::string_view name,
                                               bool defaultValue);
    // The value's text form (TextForm), or none.
    static std::optional<std::string> GetPropertyAsString(const Json* object,
                                                          std::string_view name);
    // The value when it is an array / an object, otherwise none.
    static const Json* GetPropertyAsObjList(const Json* object, std::string_view name);
    static const Json* GetPropertyAsDic(const Json* object, std::string_view name);

    // A text as it stands; a number in decimal, a whole one without a decimal point (300.0
    // gives "300"); a boolean as "true" or "false". Arrays, objects and null have none.
    static std::optional<std::string> TextForm(const Json& value);

    // ---- documents

    static constexpr size_t kMaxDocumentBytes = 1u << 20;
    static constexpr int kMaxDepth = 32;
    // The JSON value of a text of at most kMaxDocumentBytes nested at most kMaxDepth deep;
    // none for anything else.
    static std::optional<Json> ParseJson(std::string_view text);

    // ---- metadata

    // The metadata for the kit's configuration (VLQPromo::Config()) and the screen's size.
    // None when the text is not a JSON object, or lacks the version router, a version key that
    // the app version takes, the meta root it names, or the meta root's "Ads".
    static PromoResult<std::optional<VLQPromoMetaData>> ParseMetadata(std::string_view text);
    static PromoResult<std::optional<VLQPromoMetaData>> ParseMetadata(
        std::string_view text, const VLQPromoConfiguration& config, int screenWidth,
        int screenHeight);
    // The router key equal to the app version, else the highest key below it, else none. A
    // key that is no version is a format error.
    static PromoResult<std::optional<std::string>> ParseVersionRouter(const Json& router);
    static PromoResult<std::optional<std::string>> ParseVersionRouter(
        const Json& router, const VLQPromoVersion& appVersion);
    // "PressToPlayString" of the root: its text under the language id, else its "default"
    // text; none when both are missing or empty.
    static std::optional<std::string> FindPressToPlayString(const Json* root,
                                                            std::string_view languageId);
    // The ad, or none when it is not enabled, its store link is empty or neither https nor
    // "market://", its icon is unusable or no main image is.
    static PromoResult<std::optional<VLQPromoAd>> ParseAdData(std::string_view name,
                                                              const Json* ad);
    static PromoResult<std::optional<VLQPromoAd>> ParseAdData(std::string_view name, const Json* ad,
                                                              int screenWidth, int screenHeight);
    // An image with a positive "width" and "height" and a non-empty "url", or none.
    static PromoResult<std::optional<VLQPromoTexture>> ParseTexture(const Json* image);
    // The image of the array that best fits the screen (see the .cpp), or none.
    static PromoResult<std::optional<VLQPromoTexture>> ParseMainImage(const Json* images);
    static PromoResult<std::optional<VLQPromoTexture>> ParseMainImage(const Json* images,
                                                                      int screenWidth,
                                                                      int screenHeight);

    // h / w in whole hundredths, rounded half to even (1080 / 1920 gives 56). 0 for w <= 0.
    static int64_t RatioHundredths(int64_t height, int64_t width);
    // https (any case) or "market://" (any case).
    static bool IsStoreLink(std::string_view link);
};
