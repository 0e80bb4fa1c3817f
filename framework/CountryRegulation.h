#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A country-regulation table: one JSON object whose "countries" member is an array of entries
//   {"id": text, "type": "consent" | "coppa" | "ccpa" | other text, "age": n, "overAge": n}
// where n is a decimal 32-bit integer given as a JSON number or as a string of digits. "id" is
// a country code, or "default" (any case) for the fallback age; "age" is the limit (under ccpa
// the under-age one) and "overAge" the over-age limit of a "ccpa" entry. Other members are
// ignored.
struct CountryRegulationEntry {
    std::string id;
    std::string type;  // "" when absent or not a text
    int32_t age = 0;
    std::optional<int32_t> overAge;
};

// The entries in order; none when the text is not such a table: not a JSON object, no
// "countries" array, an entry that is not an object, has no text "id", no integer "age", a
// malformed "overAge", or is a "ccpa" entry without "overAge".
std::optional<std::vector<CountryRegulationEntry>> ReadCountryRegulation(std::string_view text);

// The legal-version index: {"L": legal version, "C": country-regulation table version}, each a
// decimal 32-bit integer as a JSON number or a string of digits; other members are ignored.
struct LegalIndex {
    int32_t legalVersion = 0;    // "L"
    int32_t countryVersion = 0;  // "C"
};
// None when the text is not a JSON object with both members so formed.
std::optional<LegalIndex> ReadLegalIndex(std::string_view text);

// A decimal 32-bit integer from its text (an optional '-', then digits, nothing else).
std::optional<int32_t> ParseDecimalInt32(std::string_view text);
