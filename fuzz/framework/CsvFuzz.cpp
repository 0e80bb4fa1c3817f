// The CSV tables (localization, addresses) as their readers take them: rows by their first cell.
#include <cstddef>
#include <cstdint>

#include "framework/MyCSV.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool skipFirst = data[0] & 1;
    const char separator = data[0] & 2 ? ';' : ',';
    const auto text = vh::fuzz::Text(data + 1, size - 1);
    auto table = MyCSV::DeserializeByRowAndRowName(text, skipFirst, separator, '"', "\\n");
    for (const auto& [key, cells] : table.entries())
        if (!table.Contains(key) || table.Find(key) == nullptr) __builtin_trap();
    if (table.entries().size() > MyCSV::SplitLines(text).size()) __builtin_trap();
    return 0;
}
