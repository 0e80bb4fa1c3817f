/*
 * Converts floats to and from decimal text with the charconv functions, which know only '.', and
 * swaps the separator around them. Formatting uses the separator set by the caller or else the
 * locale's, while parsing takes either one whatever the setting.
 */
#include "engine/io/NumberFormat.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <locale>

namespace engine {

namespace {

// 0 means nothing is set and the locale decides.
std::atomic<char> g_override{0};

char LocaleSeparator() {
    // Worked out once, on first use; a later change of the environment is not seen.
    static const char separator = [] {
        // The user's locale as the environment names it; '.' when it cannot be made.
        try {
            const char c = std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point();
            return c == ',' ? ',' : '.';
        } catch (...) {
            return '.';
        }
    }();
    return separator;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

char NumberFormat::DecimalSeparator() {
    const char c = g_override.load();
    return c ? c : LocaleSeparator();
}

void NumberFormat::SetDecimalSeparator(std::optional<char> separator) {
    // A character other than the two clears the setting, just as none does.
    g_override.store(separator && (*separator == ',' || *separator == '.') ? *separator : 0);
}

std::string NumberFormat::FormatDecimal(float value) {
    char buf[64];
    // Without a precision, to_chars gives the shortest digits that read back exactly. The buffer
    // holds any float in fixed form, the largest having 39 digits.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    std::string text(buf, end);
    const char separator = DecimalSeparator();
    for (char& c : text)
        if (c == '.') c = separator;
    return text;
}

std::optional<float> NumberFormat::ParseDecimal(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    if (text.empty() || text.size() > 64) return std::nullopt;
    std::string s(text);
    int separators = 0;
    for (char& c : s) {
        if (c == ',' || c == '.') {
            c = '.';
            ++separators;
        } else if (!(c >= '0' && c <= '9') && c != '-' && c != '+') {
            return std::nullopt;
        }
    }
    // "1,234.5" is refused, but "1,234" has one separator and reads as 1.234.
    if (separators > 1) return std::nullopt;
    const char* first = s.data();
    if (*first == '+') ++first;  // from_chars takes no plus sign
    float value = 0;
    auto [end, ec] = std::from_chars(first, s.data() + s.size(), value, std::chars_format::fixed);
    // The number must use up the whole text: "1-2" stops after the 1 and is refused.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace engine
