/*
 * Loads image files from disk through LoadTextureFile and checks the size, pixel format, name and
 * GPU format tag of the result. The PNG is written by the test into the world's data folder, the
 * JPEG comes from the test data. Failed loads must give null, with the reason in the string the
 * caller passes.
 */
#include "engine/gfx/TextureFile.h"

#include <gtest/gtest.h>

#include "engine/gfx/ImageConversion.h"
#include "engine/io/Files.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

class TextureFileTest : public vh::test::WorldTest {};

TEST_F(TextureFileTest, PngAndJpegFilesBecomeTaggedTexturesOfTheirSize) {
    Texture2D source(5, 3, TextureFormat::RGBA32);
    source.SetPixel32(4, 2, {10, 200, 30, 128});
    source.Apply();
    const auto png = data_->path() / "a.png";
    ASSERT_TRUE(Files::WriteAtomic(png, source.EncodeToPNG()));
    const auto jpg = std::filesystem::path(GFX_TEST_DATA) / "Textures" / "blocks.jpg";

    std::string why;
    // The GPU format is just a tag here: the pixels stay RGBA32 and read back unchanged.
    auto fromPng = LoadTextureFile(png, GpuFormat::ETC2_RGBA8, &why);
    ASSERT_TRUE(fromPng) << why;
    EXPECT_EQ(fromPng->width(), 5);
    EXPECT_EQ(fromPng->height(), 3);
    EXPECT_EQ(fromPng->format(), TextureFormat::RGBA32);
    EXPECT_EQ(fromPng->gpuFormat, GpuFormat::ETC2_RGBA8);
    EXPECT_EQ(fromPng->name, "a.png");
    EXPECT_EQ(fromPng->GetPixel32(4, 2), (Color32{10, 200, 30, 128}));

    auto fromJpeg = LoadTextureFile(jpg);
    ASSERT_TRUE(fromJpeg);
    EXPECT_EQ(fromJpeg->format(), TextureFormat::RGB24);
    EXPECT_EQ(fromJpeg->gpuFormat, GpuFormat::Uncompressed);
}

TEST_F(TextureFileTest, MissingOversizedAndUndecodableFilesGiveNone) {
    const auto bad = data_->path() / "bad.png";
    // The same 2000 bytes serve both refusals below: first with no limit given, then with 1000,
    // where the message must name the size.
    ASSERT_TRUE(Files::WriteAtomic(bad, std::string(2000, 'x')));
    std::string why;
    EXPECT_EQ(LoadTextureFile(data_->path() / "none.png", GpuFormat::Uncompressed, &why), nullptr);
    EXPECT_NE(why.find("cannot read"), std::string::npos);
    EXPECT_EQ(LoadTextureFile(bad, GpuFormat::Uncompressed, &why), nullptr);
    EXPECT_EQ(LoadTextureFile(bad, GpuFormat::Uncompressed, &why, 1000), nullptr);
    EXPECT_NE(why.find("larger than 1000"), std::string::npos) << why;
}

}  // namespace
