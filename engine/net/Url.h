#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::net {

struct FormField {
    std::string name;
    std::string value;
};

// Scheme, host and port of an absolute URL, the scheme and host in lower case, the port as
// written or the scheme's default ("" for schemes without one).
struct UrlOrigin {
    std::string scheme;
    std::string host;
    std::string port;
    bool operator==(const UrlOrigin&) const = default;
};

// Parsed as libcurl parses it, so that the checks below judge the address the transfer uses.
std::optional<UrlOrigin> ParseOrigin(std::string_view url);

bool IsHttps(std::string_view url);
// Plain http to 127.0.0.1 (any port).
bool IsLoopbackHttp(std::string_view url);
bool IsHttpOrHttps(std::string_view url);
bool IsFileUrl(std::string_view url);
bool SameOrigin(std::string_view a, std::string_view b);

// The test switch for https-only callers: when on, plain http to 127.0.0.1 passes as if it
// were https. Off unless a test turns it on.
void SetLoopbackHttpAllowed(bool allowed);
bool LoopbackHttpAllowed();
// The check for addresses that must be https: https, or loopback http while tests allow it.
bool IsSecureOrAllowedLoopback(std::string_view url);

// Percent-encodes everything but the unreserved characters (letters, digits, "-._~"), so the
// text stays one path segment or one query component.
std::string EncodeComponent(std::string_view text);
// Decodes %XX escapes (and "+" as a space when asked); none for a broken escape.
std::optional<std::string> DecodeComponent(std::string_view text, bool plusAsSpace = false);
// application/x-www-form-urlencoded body: name=value pairs in the order given, spaces as "+".
std::string EncodeForm(const std::vector<FormField>& fields);
// The reverse; none when an escape is broken. Empty pieces ("a=1&&b=2") are skipped.
std::optional<std::vector<FormField>> DecodeForm(std::string_view body);

}  // namespace engine::net
