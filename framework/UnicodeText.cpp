/*
 * Converts UTF-8 to ICU's UTF-16 strings, does the work there and converts the result back, so the
 * indexes below count UTF-16 code units and not bytes.
 */
#include "framework/UnicodeText.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace UnicodeText {

namespace {
std::string ToUtf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}
}  // namespace

std::string ToUpper(const std::string& utf8) {
    auto s = icu::UnicodeString::fromUTF8(utf8);
    // The root locale keeps the result independent of the device language: "i" becomes "I" on a
    // Turkish device too.
    s.toUpper(icu::Locale::getRoot());
    return ToUtf8(s);
}

std::string ToLower(const std::string& utf8) {
    auto s = icu::UnicodeString::fromUTF8(utf8);
    s.toLower(icu::Locale::getRoot());
    return ToUtf8(s);
}

std::string Trim(const std::string& utf8) {
    auto s = icu::UnicodeString::fromUTF8(utf8);
    int32_t begin = 0, end = s.length();
    while (begin < end && u_isUWhiteSpace(s.char32At(begin))) begin = s.moveIndex32(begin, 1);
    // Steps back by whole code points. For a text of white space only, begin already equals end
    // here and the result is empty.
    while (end > begin) {
        int32_t prev = s.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(s.char32At(prev))) break;
        end = prev;
    }
    return ToUtf8(icu::UnicodeString(s, begin, end - begin));
}

std::string RemoveCodeUnitsFrom(const std::string& utf8, char16_t limit) {
    auto s = icu::UnicodeString::fromUTF8(utf8);
    icu::UnicodeString kept;
    // With a limit of 0x80, "né" becomes "n", since é is 0xE9.
    for (int32_t i = 0; i < s.length(); ++i)
        if (s.charAt(i) < limit) kept.append(s.charAt(i));
    return ToUtf8(kept);
}

}  // namespace UnicodeText
