#pragma once

#include <string>
#include <string_view>

// ASCII helpers for keys, names, headers and file names. Bytes outside A-Z and a-z are kept
// as they are, so UTF-8 text passes through (its other letters keep their case: use
// framework's Unicode helpers for text shown to people). For prefixes and suffixes use
// std::string_view's starts_with and ends_with.
namespace common {

inline char LowerChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string Lower(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);
// Without leading and trailing blanks (space, \t, \n, \v, \f, \r).
std::string_view Trim(std::string_view s);

}  // namespace common
