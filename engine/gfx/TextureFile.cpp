/*
 * Reads an image file through a size cap, decodes it in memory and moves the decoded pixels into a
 * new texture, with each failure leaving through one helper that writes the reason and path.
 */
#include "engine/gfx/TextureFile.h"

#include <cerrno>
#include <vector>

#include "common/ReadFile.h"
#include "engine/gfx/ImageConversion.h"

namespace engine {

std::shared_ptr<Texture2D> LoadTextureFile(const std::filesystem::path& path, GpuFormat gpuFormat,
                                           std::string* error, size_t maxBytes) {
    auto fail = [&](std::string why) -> std::shared_ptr<Texture2D> {
        if (error) *error = std::move(why) + ": " + path.string();
        return nullptr;
    };
    common::Error err;
    auto bytes = common::ReadFileBytes(path, maxBytes, &err);
    // EFBIG marks the size cap; other read errors share one message.
    if (!bytes)
        return fail(err.code == EFBIG ? "larger than " + std::to_string(maxBytes) + " bytes"
                                      : "cannot read");
    std::string why;
    auto image = ImageConversion::Decode(*bytes, &why);
    if (!image) return fail(why.empty() ? "not a PNG or JPEG image" : why);
    auto texture = Texture2D::Create(2, 2, TextureFormat::RGBA32, false);
    texture->gpuFormat = gpuFormat;
    texture->name = path.filename().string();
    // Sizing comes first, so that width, height and format describe the buffer moved in next.
    if (!texture->Reinitialize(image->width, image->height, image->format))
        return fail("unusable image size");
    texture->rawData() = std::move(image->pixels);
    texture->Apply();
    return texture;
}

}  // namespace engine
