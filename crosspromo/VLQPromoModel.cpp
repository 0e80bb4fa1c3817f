/*
 * Turns dotted version text into comparable numbers and back, and builds the ad records out of
 * strings that are moved in. Parsing checks the text part by part and hands the numbers to the
 * constructor, which normalises missing parts. A texture derives its local file name from its URL
 * once, at construction.
 */
#include "crosspromo/VLQPromoModel.h"

#include <charconv>
#include <cstdio>

// A missing build drops the revision too: (1, 2, -1, 7) becomes 1.2.
VLQPromoVersion::VLQPromoVersion(int32_t major, int32_t minor, int32_t build, int32_t revision)
    : major_(major < 0 ? 0 : major),
      minor_(minor < 0 ? 0 : minor),
      build_(build < 0 ? -1 : build),
      revision_(build < 0 || revision < 0 ? -1 : revision) {}

std::optional<VLQPromoVersion> VLQPromoVersion::Parse(std::string_view text) {
    int32_t parts[4] = {0, 0, -1, -1};
    int count = 0;
    size_t start = 0;
    while (true) {
        // A fifth part is refused here, before it could be written past the end of parts.
        if (count == 4) return std::nullopt;
        size_t dot = text.find('.', start);
        std::string_view part =
            text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        // Catches empty text, "1..2" and the closing dot of "1.2.", where start equals the text's
        // length.
        if (part.empty()) return std::nullopt;
        // from_chars accepts a minus sign, and a parsed -1 would pass for a missing part.
        for (char c : part)
            if (c < '0' || c > '9') return std::nullopt;
        int32_t n = 0;
        auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
        if (ec != std::errc() || p != part.data() + part.size()) return std::nullopt;
        parts[count++] = n;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (count < 2) return std::nullopt;
    return VLQPromoVersion(parts[0], parts[1], parts[2], parts[3]);
}

std::string VLQPromoVersion::ToString() const {
    std::string out = std::to_string(major_) + "." + std::to_string(minor_);
    if (build_ >= 0) out += "." + std::to_string(build_);
    if (build_ >= 0 && revision_ >= 0) out += "." + std::to_string(revision_);
    return out;
}

// The name is hashed from the member URL, since the parameter has been moved from; URL must stay
// declared before LocalFileName.
VLQPromoTexture::VLQPromoTexture(std::string url, float width, float height)
    : URL(std::move(url)), Resolution(width, height), LocalFileName(FileNameFor(URL)) {}

std::string VLQPromoTexture::FileNameFor(std::string_view url) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : url) {
        hash ^= c;
        hash *= 16777619u;
    }
    char out[9];
    std::snprintf(out, sizeof out, "%X", hash);
    return out;
}

VLQPromoAd::VLQPromoAd(std::string name, VLQPromoTexture icon, VLQPromoTexture fullScreen,
                       std::string storeURL)
    : Name(std::move(name)),
      IconTexture(std::move(icon)),
      FullScreenTexture(std::move(fullScreen)),
      StoreURL(std::move(storeURL)) {}
