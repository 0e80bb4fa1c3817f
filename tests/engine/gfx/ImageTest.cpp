/*
 * Checks how PNG and JPEG bytes become textures, how textures become PNG again, and how raw pixels
 * are uploaded, wrapped and filtered. Images come from the test data folder through Resources,
 * either as a ready texture or as plain bytes for LoadImage. Bad input is cut from those bytes or
 * built by hand, and goes through both ImageConversion::Decode and Texture2D::LoadImage. Pixel
 * coordinates count from the bottom left, so y = 0 is the bottom row.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gfx/ImageConversion.h"
#include "engine/gfx/Texture2D.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "tests/engine/gfx/GfxDataTest.h"

using namespace engine;

namespace {

class ImageTest : public gfx_test::GfxDataTest {
protected:
    static std::vector<uint8_t> Bytes(const std::string& name) {
        auto b = Resources::LoadBytes(name);
        EXPECT_TRUE(b) << name;
        return b ? *b : std::vector<uint8_t>{};
    }
};

TEST_F(ImageTest, PngResourceDecodesUprightWithAlpha) {
    auto tex = Texture2D::Load("Textures/checker");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->name, "checker");
    EXPECT_EQ(tex->width(), 4);
    EXPECT_EQ(tex->height(), 3);
    EXPECT_EQ(tex->format(), TextureFormat::RGBA32);
    // The file's top row is the texture's top row (y = height - 1).
    EXPECT_EQ(tex->GetPixel32(0, 2), Color32(255, 0, 0, 255));
    EXPECT_EQ(tex->GetPixel32(3, 2), Color32(255, 255, 255, 128));
    EXPECT_EQ(tex->GetPixel32(2, 1), Color32(200, 100, 50, 0)) << "colour kept under zero alpha";
    // Premultiplying by alpha 4 would round 1, 2 and 3 to 0, so this pixel shows that colour is
    // kept as the file has it.
    EXPECT_EQ(tex->GetPixel32(0, 0), Color32(1, 2, 3, 4));
    EXPECT_EQ(tex->GetPixel32(3, 0), Color32(0, 128, 255, 64));
    EXPECT_GT(tex->revision(), 0u) << "decoding uploads";
}

TEST_F(ImageTest, PngRoundTripOfDecodedImageAndOfTextureThroughAFile) {
    auto decoded = Texture2D::Load("Textures/checker");
    ASSERT_TRUE(decoded);

    // A texture made in code: odd width, RGB24, every byte distinct enough to catch a stride slip.
    Texture2D made(5, 3, TextureFormat::RGB24);
    // Rows are 5 x 3 = 15 bytes, not a multiple of 4, so wrongly handled row padding would shift
    // the pixels. The 45 values stay distinct although i * 7 + 3 passes 255, because 7 shares no
    // factor with 256.
    std::vector<uint8_t> raw(5 * 3 * 3);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i * 7 + 3);
    ASSERT_TRUE(made.LoadRawTextureData(raw));
    made.Apply();

    for (const Texture2D* src :
         {static_cast<const Texture2D*>(decoded.get()), static_cast<const Texture2D*>(&made)}) {
        auto png = src->EncodeToPNG();
        ASSERT_FALSE(png.empty());
        auto path = Files::Data("shot.png");
        ASSERT_TRUE(Files::WriteAtomic(path, png));
        auto back = Files::ReadAll(path);
        ASSERT_TRUE(back);
        Texture2D read(1, 1);
        ASSERT_TRUE(read.LoadImage(*back));
        ASSERT_EQ(read.width(), src->width());
        ASSERT_EQ(read.height(), src->height());
        EXPECT_EQ(read.GetPixels32(), src->GetPixels32());
    }
}

TEST_F(ImageTest, JpegDecodesAsRgb) {
    Texture2D tex(1, 1);
    ASSERT_TRUE(tex.LoadImage(Bytes("Textures/blocks")));
    EXPECT_EQ(tex.format(), TextureFormat::RGB24);
    ASSERT_EQ(tex.width(), 16);
    ASSERT_EQ(tex.height(), 8);
    // JPEG is lossy, so each colour channel may be off by up to 12. Alpha must be exactly 255,
    // since RGB24 stores none.
    auto near = [](Color32 c, int r, int g, int b) {
        return std::abs(c.r - r) <= 12 && std::abs(c.g - g) <= 12 && std::abs(c.b - b) <= 12 &&
               c.a == 255;
    };
    EXPECT_TRUE(near(tex.GetPixel32(3, 4), 220, 30, 30));
    EXPECT_TRUE(near(tex.GetPixel32(12, 4), 30, 30, 220));
}

// Appends one PNG chunk: big-endian body length, four type letters, body, CRC. The CRC covers type
// and body but not the length, so start is taken after the length. It is an index because
// push_back may move the buffer.
void AddChunk(std::vector<uint8_t>& png, const char* type, std::vector<uint8_t> body) {
    uint32_t n = static_cast<uint32_t>(body.size());
    for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<uint8_t>(n >> s));
    size_t start = png.size();
    for (int k = 0; k < 4; ++k) png.push_back(static_cast<uint8_t>(type[k]));
    for (uint8_t b : body) png.push_back(b);
    uLong crc = crc32(0, png.data() + start, static_cast<uInt>(png.size() - start));
    for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<uint8_t>(crc >> s));
}

// A well-formed PNG (correct CRCs) announcing a 20000 x 20000 RGBA image.
std::vector<uint8_t> HugePngHeader() {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 0x4E20 is 20000, so the pixels would need 20000 x 20000 x 4 = 1.6 billion bytes, while the
    // data chunk that follows holds eight.
    AddChunk(png, "IHDR", {0, 0, 0x4e, 0x20, 0, 0, 0x4e, 0x20, 8, 6, 0, 0, 0});
    AddChunk(png, "IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    AddChunk(png, "IEND", {});
    return png;
}

TEST_F(ImageTest, BadImagesFailCleanlyAndLeaveTheTextureAlone) {
    auto png = Bytes("Textures/checker");
    auto jpg = Bytes("Textures/blocks");
    auto half = [](std::vector<uint8_t> v) {
        v.resize(v.size() / 2);
        return v;
    };
    auto pngBadCrc = png;
    // The closing IEND chunk takes 12 bytes and the CRC before it 4, so 20 from the end is still
    // data. The changed byte no longer agrees with that CRC.
    pngBadCrc[pngBadCrc.size() - 20] ^= 0x5a;  // inside the image data
    std::vector<uint8_t> jpgGarbage = {0xFF, 0xD8, 0xFF, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9a};
    std::vector<uint8_t> noise;
    for (int i = 0; i < 300; ++i) noise.push_back(static_cast<uint8_t>(i * 37 + 11));

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"noise", noise},
        {"png signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"truncated png", half(png)},
        {"png with damaged data", pngBadCrc},
        {"huge png", HugePngHeader()},
        {"jpeg start only", {0xFF, 0xD8, 0xFF}},
        {"jpeg garbage", jpgGarbage},
        {"truncated jpeg", half(jpg)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        EXPECT_FALSE(ImageConversion::Decode(c.bytes, &err));
        EXPECT_FALSE(err.empty());
        // The texture has a size, format and pixel of its own, so a load that changed them before
        // failing would show.
        Texture2D tex(2, 2, TextureFormat::RGB24);
        tex.SetPixel32(1, 1, Color32(9, 8, 7));
        EXPECT_FALSE(tex.LoadImage(c.bytes));
        EXPECT_EQ(tex.width(), 2);
        EXPECT_EQ(tex.format(), TextureFormat::RGB24);
        EXPECT_EQ(tex.GetPixel32(1, 1), Color32(9, 8, 7));
    }
    std::string err;
    EXPECT_FALSE(ImageConversion::Decode(HugePngHeader(), &err));
    // Decoding could not succeed on so little data anyway; the wording shows that the refusal was
    // about the size.
    EXPECT_NE(err.find("not allowed"), std::string::npos)
        << "refused before any pixel memory is taken: " << err;
    EXPECT_FALSE(Texture2D::Load("Textures/none")) << "a missing resource gives no texture";
}

TEST_F(ImageTest, RawUploadSizeWrapAndFiltering) {
    Texture2D tex(2, 2, TextureFormat::RGBA32);
    // A 2 x 2 RGBA32 texture needs exactly 16 bytes, so this is one short.
    std::vector<uint8_t> wrong(15);
    EXPECT_FALSE(tex.LoadRawTextureData(wrong));
    std::vector<uint8_t> px = {0, 0,   0, 255, 255, 0, 0,   255,   // bottom row: black, red
                               0, 255, 0, 255, 0,   0, 255, 255};  // top row: green, blue
    ASSERT_TRUE(tex.LoadRawTextureData(px));
    uint64_t before = tex.revision();
    tex.Apply();
    EXPECT_EQ(tex.revision(), before + 1);

    EXPECT_EQ(tex.GetPixel32(1, 0), Color32(255, 0, 0));
    EXPECT_EQ(tex.GetPixel32(0, 1), Color32(0, 255, 0));
    // With Repeat, x = -1 wraps round to x = 1, red; with Clamp below it sticks to x = 0, black.
    tex.wrapMode = TextureWrapMode::Repeat;
    EXPECT_EQ(tex.GetPixel32(-1, 0), Color32(255, 0, 0));
    tex.wrapMode = TextureWrapMode::Clamp;
    EXPECT_EQ(tex.GetPixel32(-1, 0), Color32(0, 0, 0));

    tex.filterMode = FilterMode::Point;
    // 0.74 x 2 = 1.48 and 0.24 x 2 = 0.48 fall in texel (1, 0), the red one.
    Color p = tex.Sample(0.74f, 0.24f);
    EXPECT_EQ(Color32::From(p), Color32(255, 0, 0));
    tex.filterMode = FilterMode::Bilinear;
    Color mid = tex.Sample(0.5f, 0.5f);  // the four texels averaged
    EXPECT_NEAR(mid.r, 0.25f, 1e-4);
    EXPECT_NEAR(mid.g, 0.25f, 1e-4);
    EXPECT_NEAR(mid.b, 0.25f, 1e-4);

    // A destroyed texture can still be asked: reads give zeros and encoding gives no bytes.
    tex.Destroy();
    EXPECT_TRUE(tex.destroyed());
    EXPECT_EQ(tex.GetPixel32(0, 0), Color32(0, 0, 0, 0));
    EXPECT_TRUE(tex.EncodeToPNG().empty());
}

}  // namespace
