#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The device's number format: its decimal separator ('.' or ','), from the user's locale
// unless set (tests play a device of either kind).
class NumberFormat {
public:
    static char DecimalSeparator();
    // '.' or ','; none goes back to the locale's.
    static void SetDecimalSeparator(std::optional<char> separator);

    // The shortest decimal text that reads back as `value`, with the device's separator
    // (0.04f gives "0.04" or "0,04"). No grouping, no exponent below 1e16.
    static std::string FormatDecimal(float value);
    // A decimal text with either separator, blanks around it allowed; none for anything else
    // (a word, an empty text, two separators, infinities, NaN).
    static std::optional<float> ParseDecimal(std::string_view text);
};

}  // namespace engine
