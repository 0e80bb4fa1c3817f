#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>

// One member of an enumeration as EnumParser sees it.
template <class E>
struct EnumMember {
    std::string_view name;
    E value;
};

// Text to enumeration value by member name (exact case), cached per enumeration type and exact
// key. An enumeration takes part by declaring, in its own namespace (found by argument-dependent
// lookup), a function `std::span<const EnumMember<E>> EnumMembers(E)` listing its members.
// One thread only; the cache is never cleared.
class EnumParser {
public:
    // The member named `key`; none for a key that names no member (nothing is cached then).
    template <class E>
    static std::optional<E> ConvertToEnum(const std::string& key) {
        const std::type_index type(typeid(E));
        if (auto cached = _Find(type, key)) return static_cast<E>(*cached);
        for (const auto& member : EnumMembers(E{})) {
            if (member.name != key) continue;
            _Store(type, key, static_cast<int64_t>(member.value));
            return member.value;
        }
        return std::nullopt;
    }

    // Entries in the cache (for tests).
    static size_t CachedCount();

private:
    static std::optional<int64_t> _Find(std::type_index type, const std::string& key);
    static void _Store(std::type_index type, const std::string& key, int64_t value);
};
