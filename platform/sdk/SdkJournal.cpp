/*
 * Keeps one process-wide list of "service.operation" strings behind a mutex, so notes from several
 * threads fall into a single order and readers get their own copy.
 */
#include "platform/sdk/SdkJournal.h"

#include <mutex>

namespace platform::sdk {

namespace {
std::mutex g_mutex;
std::vector<std::string> g_entries;
constexpr size_t kCapacity = 10000;  // a long run keeps only the start
}  // namespace

void SdkJournal::Note(const std::string& service, const std::string& operation) {
    std::lock_guard lock(g_mutex);
    // Once the list is full, new notes are dropped silently until Clear.
    if (g_entries.size() < kCapacity) g_entries.push_back(service + "." + operation);
}

std::vector<std::string> SdkJournal::entries() {
    std::lock_guard lock(g_mutex);
    return g_entries;
}

void SdkJournal::Clear() {
    std::lock_guard lock(g_mutex);
    g_entries.clear();
}

}  // namespace platform::sdk
