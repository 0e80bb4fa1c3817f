/*
 * Holds one process-wide plug-in behind a mutex and hands out copies, so calls run outside the
 * lock.
 */
#include "platform/sdk/AdsIdPlugin.h"

#include <mutex>

namespace {
std::mutex g_mutex;
AdsIdPlugin g_plugin;
}  // namespace

AdsIdPlugin AdsIdPlugin::Installed() {
    std::lock_guard lock(g_mutex);
    return g_plugin;
}

void AdsIdPlugin::Install(AdsIdPlugin plugin) {
    std::lock_guard lock(g_mutex);
    g_plugin = std::move(plugin);
}
