#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/gfx/Texture2D.h"

namespace engine {

// A PNG or JPEG file read into a new texture tagged with `gpuFormat`: the texture is made at
// 2 x 2 and takes the image's size and format (RGBA32 from PNG, RGB24 from JPEG), named after
// the file. Null, with the reason in *error, when the file is missing, larger than maxBytes or
// does not decode. Safe on any thread.
inline constexpr size_t kMaxTextureFileBytes = 32u << 20;
std::shared_ptr<Texture2D> LoadTextureFile(const std::filesystem::path& path,
                                           GpuFormat gpuFormat = GpuFormat::Uncompressed,
                                           std::string* error = nullptr,
                                           size_t maxBytes = kMaxTextureFileBytes);

}  // namespace engine
