#pragma once

// Shared by fuzz targets: a private data folder for the process, removed at exit, and a quiet
// engine log.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace vh::fuzz {

// In memory where the system offers it: the syncs of atomic writes then cost nothing.
inline std::filesystem::path ScratchRoot() {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

inline const std::filesystem::path& DataDir() {
    static const std::filesystem::path dir = [] {
        engine::Log::SetLevel(engine::Log::Level::Off);
        static const auto d = ScratchRoot() / ("vh-fuzz-" + std::to_string(::getpid()));
        engine::Files::SetDataPath(d);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(d, ec);
        });
        return d;
    }();
    return dir;
}

// Replaces `relative` under the data folder with the bytes.
inline std::filesystem::path PutFile(const std::string& relative, std::string_view bytes) {
    auto path = DataDir() / relative;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace vh::fuzz
