#include "toolkit/EnumParser.h"

#include <map>
#include <utility>

namespace {
// Keyed by the enumeration type itself: same-named types in other namespaces stay apart.
std::map<std::pair<std::type_index, std::string>, int64_t>& EnumDB() {
    static std::map<std::pair<std::type_index, std::string>, int64_t> db;
    return db;
}
}  // namespace

std::optional<int64_t> EnumParser::_Find(std::type_index type, const std::string& key) {
    auto& db = EnumDB();
    auto it = db.find({type, key});
    if (it == db.end()) return std::nullopt;
    return it->second;
}

void EnumParser::_Store(std::type_index type, const std::string& key, int64_t value) {
    EnumDB()[{type, key}] = value;
}

size_t EnumParser::CachedCount() {
    return EnumDB().size();
}
