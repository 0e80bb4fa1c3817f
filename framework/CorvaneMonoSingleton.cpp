/*
 * Turns a type's mangled name into its unqualified class name, falling back to the raw name when
 * demangling fails; "CoreGame::Localization" becomes "Localization".
 */
#include "framework/CorvaneMonoSingleton.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace detail {
std::string ReadableTypeName(const std::type_info& t) {
    int status = 0;
    // The demangler returns a malloc buffer, so std::free must release it.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && name ? name.get() : t.name();
    auto pos = full.rfind("::");
    return pos == std::string::npos ? full : full.substr(pos + 2);  // the class's own name
}
}  // namespace detail
