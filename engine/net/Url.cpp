#include "engine/net/Url.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>

#include "common/Strings.h"

namespace engine::net {

namespace {
std::atomic<bool> g_loopbackHttpAllowed{false};

// Gives an empty string when the address lacks the part. libcurl allocates the text, so it is
// copied and then released with curl_free.
std::string Part(CURLU* u, CURLUPart what, unsigned flags = 0) {
    char* out = nullptr;
    if (curl_url_get(u, what, &out, flags) != CURLUE_OK || !out) return {};
    std::string s(out);
    curl_free(out);
    return s;
}

// Takes an unsigned char because std::isalnum is undefined for negative values, which bytes above
// 127 can be as plain char.
bool Unreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes. Byte 0xE9 has the
// halves 14 and 9 and gives "%E9".
void AppendEncoded(std::string& out, std::string_view text, bool spaceAsPlus) {
    static const char* digits = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (Unreserved(c)) {
            out += static_cast<char>(c);
        } else if (c == ' ' && spaceAsPlus) {
            out += '+';
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
}
}  // namespace

std::optional<UrlOrigin> ParseOrigin(std::string_view url) {
    // A NUL would end the text early at c_str(), so only the part before it would be parsed and
    // judged.
    if (url.empty() || url.find('\0') != std::string_view::npos) return std::nullopt;
    CURLU* u = curl_url();
    if (!u) return std::nullopt;
    std::string text(url);
    // No guessing of a scheme for "example.com/x": an address must say what it is.
    CURLUcode rc = curl_url_set(u, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME);
    std::optional<UrlOrigin> out;
    if (rc == CURLUE_OK) {
        UrlOrigin o;
        o.scheme = common::Lower(Part(u, CURLUPART_SCHEME));
        o.host = common::Lower(Part(u, CURLUPART_HOST));
        o.port = Part(u, CURLUPART_PORT, CURLU_DEFAULT_PORT);
        if (!o.scheme.empty()) out = std::move(o);
    }
    curl_url_cleanup(u);
    return out;
}

bool IsHttps(std::string_view url) {
    auto o = ParseOrigin(url);
    return o && o->scheme == "https" && !o->host.empty();
}

bool IsLoopbackHttp(std::string_view url) {
    auto o = ParseOrigin(url);
    // Compares the host as text, so "localhost" does not count as loopback here.
    return o && o->scheme == "http" && o->host == "127.0.0.1";
}

bool IsHttpOrHttps(std::string_view url) {
    auto o = ParseOrigin(url);
    return o && (o->scheme == "http" || o->scheme == "https") && !o->host.empty();
}

bool IsFileUrl(std::string_view url) {
    auto o = ParseOrigin(url);
    return o && o->scheme == "file";
}

bool SameOrigin(std::string_view a, std::string_view b) {
    auto oa = ParseOrigin(a), ob = ParseOrigin(b);
    // Two addresses that can't be parsed are not the same origin, even when their text is
    // identical.
    return oa && ob && *oa == *ob;
}

void SetLoopbackHttpAllowed(bool allowed) {
    g_loopbackHttpAllowed = allowed;
}
bool LoopbackHttpAllowed() {
    return g_loopbackHttpAllowed;
}

bool IsSecureOrAllowedLoopback(std::string_view url) {
    return IsHttps(url) || (LoopbackHttpAllowed() && IsLoopbackHttp(url));
}

std::string EncodeComponent(std::string_view text) {
    std::string out;
    // The worst case, where each byte becomes a three-character escape.
    out.reserve(text.size() * 3);
    AppendEncoded(out, text, false);
    return out;
}

std::optional<std::string> DecodeComponent(std::string_view text, bool plusAsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both digits must be present: "%4" is rejected, while "%41" just fits.
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = Hex(text[i + 1]), lo = Hex(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // "%2F" gives 2 * 16 + 15 = 47, the slash. The result can hold any byte, NUL included.
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (c == '+' && plusAsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::string EncodeForm(const std::vector<FormField>& fields) {
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out += '&';
        // A space becomes '+' and a real '+' becomes "%2B", so DecodeForm can tell them apart.
        // Order and repeated names are kept.
        AppendEncoded(out, fields[i].name, true);
        out += '=';
        AppendEncoded(out, fields[i].value, true);
    }
    return out;
}

std::optional<std::vector<FormField>> DecodeForm(std::string_view body) {
    std::vector<FormField> out;
    size_t start = 0;
    // The last piece sets start to size + 1, which ends the loop. An empty body passes once with
    // an empty piece and gives an empty list, not a failure.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        std::string_view piece = body.substr(start, end - start);
        if (!piece.empty()) {
            // Splits at the first '=', before decoding: "a=b=c" gives the value "b=c", and an
            // escaped "%3D" stays part of its name or value.
            size_t eq = piece.find('=');
            auto name = DecodeComponent(piece.substr(0, eq), true);
            // A piece without '=' is a name with an empty value.
            auto value = eq == std::string_view::npos ? std::optional<std::string>("")
                                                      : DecodeComponent(piece.substr(eq + 1), true);
            // One malformed escape rejects the whole body, so no partial list is returned.
            if (!name || !value) return std::nullopt;
            out.push_back({std::move(*name), std::move(*value)});
        }
        start = end + 1;
    }
    return out;
}

}  // namespace engine::net
