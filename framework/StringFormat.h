#pragma once

#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

// Composite formatting with numbered placeholders: "{0}", "{1:N2}" (what follows the colon is
// ignored),
// "{{" and "}}" for braces. A malformed format or an index without an argument never fails:
// the placeholder is kept as written.
std::string StringFormatList(const std::string& format, const std::vector<std::string>& args);

namespace detail {
template <class T>
std::string FormatArg(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        return v ? "True" : "False";
    } else if constexpr (std::is_convertible_v<T, std::string>) {
        return std::string(v);
    } else {
        std::ostringstream s;
        s << v;
        return s.str();
    }
}
}  // namespace detail

template <class... A>
std::string StringFormat(const std::string& format, const A&... args) {
    return StringFormatList(format, {detail::FormatArg(args)...});
}
