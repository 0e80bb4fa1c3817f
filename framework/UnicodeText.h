#pragma once

#include <string>

// Case mapping and trimming of UTF-8 texts by Unicode rules (ICU), so table texts such as
// "Français" upper-case to "FRANÇAIS". Invalid UTF-8 sequences come out as U+FFFD.
namespace UnicodeText {

std::string ToUpper(const std::string& utf8);
std::string ToLower(const std::string& utf8);
// Removes leading and trailing white space (the Unicode White_Space property: blanks, tabs,
// line breaks, no-break spaces, ideographic spaces...).
std::string Trim(const std::string& utf8);
// Removes every UTF-16 code unit at or above `limit`, as a UTF-16 text would lose them: a
// character outside the Basic Multilingual Plane loses both halves of its surrogate pair.
std::string RemoveCodeUnitsFrom(const std::string& utf8, char16_t limit);

}  // namespace UnicodeText
