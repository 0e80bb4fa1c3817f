/*
 * Measures a file's length in bytes, turning a missing file or negative length into 0.
 */
#include "saves/SaveGameUtils.h"

#include "engine/io/Files.h"

int64_t SaveGameUtils::GetFileSize(const std::string& filePath) {
    if (!engine::Files::IsFile(filePath)) return 0;
    const int64_t n = engine::Files::Length(filePath);
    return n > 0 ? n : 0;
}
