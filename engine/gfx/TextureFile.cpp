#include "engine/gfx/TextureFile.h"

#include <fstream>
#include <system_error>
#include <vector>

#include "engine/gfx/ImageConversion.h"

namespace engine {

std::shared_ptr<Texture2D> LoadTextureFile(const std::filesystem::path& path, GpuFormat gpuFormat,
                                           std::string* error, size_t maxBytes) {
    auto fail = [&](std::string why) -> std::shared_ptr<Texture2D> {
        if (error) *error = std::move(why) + ": " + path.string();
        return nullptr;
    };
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return fail("cannot read");
    if (size > maxBytes) return fail("larger than " + std::to_string(maxBytes) + " bytes");
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return fail("cannot read");
    std::string why;
    auto image = ImageConversion::Decode(bytes, &why);
    if (!image) return fail(why.empty() ? "not a PNG or JPEG image" : why);
    auto texture = Texture2D::Create(2, 2, TextureFormat::RGBA32, false);
    texture->gpuFormat = gpuFormat;
    texture->name = path.filename().string();
    if (!texture->Reinitialize(image->width, image->height, image->format))
        return fail("unusable image size");
    texture->rawData() = std::move(image->pixels);
    texture->Apply();
    return texture;
}

}  // namespace engine
