/*
 * Makes random identifiers and keeps each in a small text file, so a later call or a later run
 * reads back the same value. Both public calls go through Kept, which returns a usable stored
 * value and otherwise runs the given generator and writes its result. One mutex covers both files.
 */
#include "platform/sdk/DeviceIds.h"

#include <cstdio>
#include <mutex>
#include <random>

#include "engine/io/Files.h"

namespace platform::sdk {

namespace {

std::mutex g_mutex;

std::string RandomHex(size_t bytes) {
    std::random_device rd;
    std::string out;
    char b[3];
    for (size_t i = 0; i < bytes; ++i) {
        std::snprintf(b, sizeof b, "%02x", static_cast<unsigned>(rd() & 0xff));
        out += b;
    }
    return out;
}

std::string NewUuid() {
    std::string h = RandomHex(16);
    h[12] = '4';                                                  // version 4
    // The top two bits of this digit must be 10, so its low two bits pick among 8, 9, a and b: a
    // random e is 14, 14 & 3 is 2, which gives a.
    h[16] = "89ab"[std::stoi(h.substr(16, 1), nullptr, 16) & 3];  // variant 1
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) +
           "-" + h.substr(20);
}

std::string NewToken() {
    static const char* kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::random_device rd;
    std::string out;
    for (int i = 0; i < 22; ++i) out += kChars[rd() % 64];
    out += ":APA91b";
    for (int i = 0; i < 134; ++i) out += kChars[rd() % 64];
    return out;
}

// The value kept in `file`, made by `make` the first time (or when the file is unusable).
template <class Make>
std::string Kept(const char* file, Make make) {
    // Held across both the read and the write, so two first callers can't each make a value and
    // return different ones.
    std::lock_guard lock(g_mutex);
    const auto path = engine::Files::Data(std::string("Device/") + file);
    if (auto text = engine::Files::ReadText(path)) {
        std::string value = *text;
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
        if (!value.empty() && value.find_first_of(" \t\n") == std::string::npos) return value;
    }
    std::string value = make();
    engine::Files::CreateDirectory(path.parent_path());
    engine::Files::WriteAtomic(path, value + "\n");
    return value;
}

}  // namespace

std::string DeviceIds::AdvertisingId() {
    return Kept("advertising_id", NewUuid);
}

std::string DeviceIds::PushToken() {
    return Kept("push_token", NewToken);
}

}  // namespace platform::sdk
