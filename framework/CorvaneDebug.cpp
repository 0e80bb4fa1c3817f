/*
 * Keeps a tag list and a country code behind one mutex; the getters return copies, so no caller
 * holds a reference into the guarded strings.
 */
#include "framework/CorvaneDebug.h"

#include <mutex>

#include "engine/io/Resources.h"

namespace {
std::mutex g_mutex;
std::string g_tags;
std::string g_country = "US";
}  // namespace

void CorvaneDebug::Initialise() {
    // Loaded before the lock is taken, so readers don't wait on the resource.
    auto text = engine::Resources::LoadText("Configs/debugTags");
    std::lock_guard lock(g_mutex);
    g_tags = text.value_or("");
}

bool CorvaneDebug::ignoreUntaggedLogs() {
    std::lock_guard lock(g_mutex);
    return g_tags.find("_*") != std::string::npos;
}

std::string CorvaneDebug::tagsList() {
    std::lock_guard lock(g_mutex);
    return g_tags;
}

std::string CorvaneDebug::CountryCode() {
    std::lock_guard lock(g_mutex);
    return g_country;
}

void CorvaneDebug::SetCountryCode(const std::string& code) {
    std::lock_guard lock(g_mutex);
    g_country = code;
}
