/*
 * Collects shared texts in one process-wide list behind a mutex; both are function-local statics,
 * so they exist from their first use, whichever caller comes first.
 */
#include "platform/sdk/ShareSheet.h"

#include <mutex>

namespace {
std::mutex& Lock() {
    static std::mutex m;
    return m;
}
std::vector<std::string>& Texts() {
    static std::vector<std::string> texts;
    return texts;
}
}  // namespace

void ShareSheet::ShareText(const std::string& text) {
    std::lock_guard lock(Lock());
    Texts().push_back(text);
}

std::vector<std::string> ShareSheet::Shared() {
    std::lock_guard lock(Lock());
    return Texts();
}

void ShareSheet::ResetForTesting() {
    std::lock_guard lock(Lock());
    Texts().clear();
}
