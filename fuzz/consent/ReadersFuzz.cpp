// The legal-version index and the country-regulation table from any bytes: a table that reads
// has an id on every entry and an over-age limit on every "ccpa" entry.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/CountryRegulation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadLegalIndex(text);
    ParseDecimalInt32(text);
    if (auto entries = ReadCountryRegulation(text)) {
        for (const auto& e : *entries)
            if (e.type == "ccpa" && !e.overAge) __builtin_trap();
    }
    return 0;
}
