/*
 * Parses two small JSON documents into typed values, all or nothing: one malformed required field
 * makes the whole result none instead of a partial one. Both readers parse without exceptions and
 * share ReadInt, which takes a number as a JSON integer or as text and checks the 32-bit range in
 * both forms.
 */
#include "framework/CountryRegulation.h"

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>

std::optional<int32_t> ParseDecimalInt32(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int32_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no spaces and takes no '+', and it reports overflow through ec. The ptr
    // test rejects trailing text: "16x" stops at 'x', before end.
    auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

namespace {

std::optional<int32_t> ReadInt(const nlohmann::json& value) {
    if (value.is_string()) return ParseDecimalInt32(value.get_ref<const std::string&>());
    if (value.is_number_integer()) {
        // The parser stores non-negative integers as unsigned. Testing them as uint64_t first
        // keeps a huge value from wrapping negative; 3000000000 exceeds 2147483647 and gives none.
        if (value.is_number_unsigned()) {
            const auto u = value.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
            return static_cast<int32_t>(u);
        }
        const auto i = value.get<int64_t>();
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return static_cast<int32_t>(i);
    }
    // Floating-point numbers end here too, so 16.0 is refused while 16 and "16" are accepted.
    return std::nullopt;
}

std::optional<int32_t> Member(const nlohmann::json& doc, const char* name) {
    const auto it = doc.find(name);
    return it == doc.end() ? std::nullopt : ReadInt(*it);
}

}  // namespace

std::optional<LegalIndex> ReadLegalIndex(std::string_view text) {
    const auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    const auto l = Member(doc, "L");
    const auto c = Member(doc, "C");
    if (!l || !c) return std::nullopt;
    return LegalIndex{*l, *c};
}

std::optional<std::vector<CountryRegulationEntry>> ReadCountryRegulation(std::string_view text) {
    const auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    const auto countries = doc.find("countries");
    if (countries == doc.end() || !countries->is_array()) return std::nullopt;
    std::vector<CountryRegulationEntry> entries;
    entries.reserve(countries->size());
    for (const auto& item : *countries) {
        if (!item.is_object()) return std::nullopt;
        CountryRegulationEntry entry;
        const auto id = item.find("id");
        if (id == item.end() || !id->is_string()) return std::nullopt;
        entry.id = id->get<std::string>();
        const auto type = item.find("type");
        if (type != item.end() && type->is_string()) entry.type = type->get<std::string>();
        const auto age = item.find("age");
        std::optional<int32_t> ageValue = age == item.end() ? std::nullopt : ReadInt(*age);
        if (!ageValue) return std::nullopt;
        entry.age = *ageValue;
        const auto over = item.find("overAge");
        // An absent overAge is accepted, but one that is present and unreadable rejects the table,
        // so the two cases must stay apart.
        if (over != item.end()) {
            entry.overAge = ReadInt(*over);
            if (!entry.overAge) return std::nullopt;
        }
        // The comparison is case-sensitive, so only the exact text "ccpa" makes overAge
        // compulsory.
        if (entry.type == "ccpa" && !entry.overAge) return std::nullopt;
        entries.push_back(std::move(entry));
    }
    return entries;
}
