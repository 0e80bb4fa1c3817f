#pragma once

#include <cstdint>
#include <string>

// File helpers of the save-slot store.
class SaveGameUtils {
public:
    // Length in bytes of the file at the path; 0 when there is no such file.
    static int64_t GetFileSize(const std::string& filePath);
};
