// GIF decoding against golden canvases: small GIFs written here through giflib's encoder, each
// frame's whole canvas compared pixel by pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/GifDecoder.h"
#include "servers/feeds/GifWriter.h"

namespace {

using engine::GifDecoder;
using engine::GifImage;
using engine::GifLimits;
using vh::servers::EncodeGif;
using vh::servers::GifPicture;
using vh::servers::GifPictureFrame;

// Global table: R G B W; local tables below use Y (yellow) and K (black).
const std::vector<uint32_t> kGlobal = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// Packed as 0xRRGGBBAA with alpha in the lowest byte, so opaque black (0x000000FF) and transparent
// (0) stay different values. The colour tables in the pictures hold 0xRRGGBB without alpha.
uint32_t Rgba(char c) {
    switch (c) {
        case 'R':
            return 0xFF0000FF;
        case 'G':
            return 0x00FF00FF;
        case 'B':
            return 0x0000FFFF;
        case 'W':
            return 0xFFFFFFFF;
        case 'Y':
            return 0xFFFF00FF;
        case 'K':
            return 0x000000FF;
        default:
            return 0;  // '.': transparent
    }
}

// Disposal takes the GIF codes: 1 leaves the frame on the canvas, 2 clears its rectangle, 3 puts
// back what was there before. It acts after the frame is shown, so it is seen in the next canvas.
// No uint8_t index equals -1, so by default nothing is transparent.
GifPictureFrame Frame(int left, int top, int w, int h, std::vector<uint8_t> indices,
                      int disposal = 1, int transparent = -1) {
    GifPictureFrame f;
    f.left = left;
    f.top = top;
    f.width = w;
    f.height = h;
    f.indices = std::move(indices);
    f.disposal = disposal;
    f.transparent = transparent;
    return f;
}

std::vector<uint8_t> Fill(int n, uint8_t index) {
    return std::vector<uint8_t>(size_t(n), index);
}

std::vector<uint8_t> Bytes(const GifPicture& picture) {
    const std::string s = EncodeGif(picture);
    EXPECT_FALSE(s.empty());
    return {s.begin(), s.end()};
}

// Canvas rows, top first, one character a pixel.
std::string Canvas(const GifImage& image, size_t frame) {
    std::string out;
    for (int y = 0; y < image.height; ++y) {
        if (y) out += '/';
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.PixelRGBA(frame, x, y);
            // Stays '?' when no known colour matches. No expected canvas contains it, so a stray
            // colour or alpha fails the comparison.
            char c = '?';
            // Looping over the bare literal would also visit its closing zero character, which
            // Rgba maps to 0 like '.', and transparent pixels would then come out as that
            // character.
            for (char k : std::string("RGBWYK.")) {
                if (Rgba(k) == p) c = k;
            }
            out += c;
        }
    }
    return out;
}

TEST(GifDecoderTest, FramesAreWholeCanvasesAfterTablesTransparencyAndDisposal) {
    struct Case {
        const char* name;
        GifPicture picture;
        std::vector<std::string> canvases;  // per frame
    };
    std::vector<Case> cases;
    {
        GifPicture s{4, 2, kGlobal, {Frame(0, 0, 4, 2, {0, 1, 2, 3, 3, 2, 1, 0})}};
        cases.push_back({"one frame, global table", s, {"RGBW/WBGR"}});
    }
    {
        // Index 3 is white in the global table but transparent in the second frame, so its top row
        // 3, 2, 3 reads RBR: the red beneath shows at both ends.
        GifPicture s{
            3,
            3,
            kGlobal,
            {Frame(0, 0, 3, 3, Fill(9, 0)), Frame(0, 0, 3, 3, {3, 2, 3, 2, 2, 2, 3, 2, 3}, 1, 3)}};
        cases.push_back({"transparent index shows the canvas", s, {"RRR/RRR/RRR", "RBR/BBB/RBR"}});
    }
    {
        // The blue square's disposal of 2 is carried out before the third frame is drawn. Its 2 x
        // 2 area becomes transparent, neither the green beneath nor table entry 0.
        GifPicture s{4,
                     4,
                     kGlobal,
                     {Frame(0, 0, 4, 4, Fill(16, 1)), Frame(1, 1, 2, 2, Fill(4, 2), 2),
                      Frame(0, 0, 1, 1, {3})}};
        cases.push_back({"restore to background clears the rectangle",
                         s,
                         {"GGGG/GGGG/GGGG/GGGG", "GGGG/GBBG/GBBG/GGGG", "WGGG/G..G/G..G/GGGG"}});
    }
    {
        // Disposal 3 on the same blue square: the green of the first frame returns before the W
        // lands at (3, 3).
        GifPicture s{4,
                     4,
                     kGlobal,
                     {Frame(0, 0, 4, 4, Fill(16, 1)), Frame(1, 1, 2, 2, Fill(4, 2), 3),
                      Frame(3, 3, 1, 1, {3})}};
        cases.push_back({"restore to previous brings the canvas back",
                         s,
                         {"GGGG/GGGG/GGGG/GGGG", "GGGG/GBBG/GBBG/GGGG", "GGGG/GGGG/GGGG/GGGW"}});
    }
    {
        GifPicture s{3, 2, {}, {Frame(0, 0, 3, 2, {0, 1, 1, 1, 0, 0})}};
        s.frames[0].localColors = {0xFFFF00, 0x000000};
        // In the second frame index 1 is yellow by the local table, where the global one would
        // give green. The pixel at x = 1 is still red from the first frame, hence YR.
        GifPicture mixed{2, 1, kGlobal, {Frame(0, 0, 2, 1, {1, 0}), Frame(0, 0, 1, 1, {1})}};
        mixed.frames[1].localColors = {0x000000, 0xFFFF00};
        cases.push_back({"a local table without a global one", s, {"YKK/KYY"}});
        cases.push_back({"a local table for one frame only", mixed, {"GR", "YR"}});
    }
    {
        // Ten rows, each its own colour, stored in the four interlaced passes.
        std::vector<uint8_t> rows;
        // Rows and expected text are both built top first. The first index, (y * 3) % 4, runs 0,
        // 3, 2, 1, so neighbouring rows differ: RG, WR, BW, GB. Passes left in stored order would
        // put row 8 (RG) second, where WR belongs.
        std::string expected;
        const char names[] = "RGBW";
        for (int y = 0; y < 10; ++y) {
            rows.push_back(uint8_t((y * 3) % 4));
            rows.push_back(uint8_t((y * 3 + 1) % 4));
            if (y) expected += '/';
            expected += names[(y * 3) % 4];
            expected += names[(y * 3 + 1) % 4];
        }
        GifPicture s{2, 10, kGlobal, {Frame(0, 0, 2, 10, rows)}};
        s.frames[0].interlaced = true;
        cases.push_back({"interlaced rows", s, {expected}});
    }
    {
        // The rectangle spans 1 to 3 on each axis of a canvas that ends at 2, so only its upper
        // left 2 x 2 part lands. Row 0 and column 0 are never drawn and stay transparent.
        GifPicture s{3, 3, kGlobal, {Frame(1, 1, 3, 3, Fill(9, 3))}};
        cases.push_back({"a rectangle past the canvas is clipped", s, {".../.WW/.WW"}});
    }
    for (const Case& c : cases) {
        std::string error;
        auto image = GifDecoder::Decode(Bytes(c.picture), &error);
        ASSERT_TRUE(image) << c.name << ": " << error;
        // A wrong count has to stop the test here, because the loop below reads the image's frames
        // by the expected canvases' indices.
        ASSERT_EQ(image->frames.size(), c.canvases.size()) << c.name;
        for (size_t f = 0; f < c.canvases.size(); ++f)
            EXPECT_EQ(Canvas(*image, f), c.canvases[f]) << c.name << ", frame " << f;
    }
}

TEST(GifDecoderTest, DelaysAreSecondsAndFramesComeOneAtATime) {
    GifPicture s{2,
                 2,
                 kGlobal,
                 {Frame(0, 0, 2, 2, Fill(4, 0)), Frame(0, 0, 2, 2, Fill(4, 1)),
                  Frame(0, 0, 2, 2, Fill(4, 2))}};
    s.frames[0].delayCentiseconds = 4;
    s.frames[1].delayCentiseconds = 10;
    // Without a control block the frame carries no delay of its own, which is expected to read as
    // 0.
    s.frames[2].control = false;
    const std::vector<uint8_t> bytes = Bytes(s);
    GifDecoder decoder;
    ASSERT_TRUE(decoder.Open(bytes.data(), bytes.size()));
    std::vector<float> delays;
    while (auto frame = decoder.Next()) delays.push_back(frame->delaySeconds);
    // The loop ends when Next gives nothing, so these two checks tell a finished file from a
    // decoding error.
    EXPECT_TRUE(decoder.done());
    EXPECT_FALSE(decoder.failed());
    EXPECT_EQ(delays, (std::vector<float>{0.04f, 0.1f, 0.0f}));
}

TEST(GifDecoderTest, MalformedTruncatedAndOverTheCapsAreRefused) {
    GifPicture three{4,
                     4,
                     kGlobal,
                     {Frame(0, 0, 4, 4, Fill(16, 0)), Frame(0, 0, 4, 4, Fill(16, 1)),
                      Frame(0, 0, 4, 4, Fill(16, 2))}};
    const std::vector<uint8_t> good = Bytes(three);
    std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() * 2 / 3);
    // Just the final byte goes, so all three frames are still complete and the missing trailer
    // alone must cause the refusal.
    std::vector<uint8_t> noTrailer(good.begin(), good.end() - 1);
    GifPicture wide{4097, 1, kGlobal, {Frame(0, 0, 1, 1, {0})}};
    GifPicture empty{4, 4, kGlobal, {}};
    // Hand-built: the encoder refuses a frame without a colour table.
    const std::vector<uint8_t> noTable = {'G', 'I', 'F', '8',  '9', 'a',  2,    0, 1,   0,
                                          0,   0,   0,   0x2C, 0,   0,    0,    0, 2,   0,
                                          1,   0,   0,   2,    2,   0x04, 0x0A, 0, 0x3B};
    const std::string word = "GIF89a but not really";
    // Empty limits mean the defaults of GifLimits. The last three cases feed the good bytes with a
    // lowered limit, for example three frames against a cap of 2.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        GifLimits limits;
    } cases[] = {
        {"truncated in the image data", cut, {}},
        {"without its trailer", noTrailer, {}},
        {"canvas over 4096", Bytes(wide), {}},
        {"no frame", Bytes(empty), {}},
        {"no colour table", noTable, {}},
        {"not a GIF", {word.begin(), word.end()}, {}},
        {"empty", {}, {}},
        {"over the frame cap", good, GifLimits{4096, 2, 1 << 20, 1 << 20}},
        {"over the pixel cap", good, GifLimits{4096, 100, 60, 1 << 20}},
        {"over the byte cap", good, GifLimits{4096, 100, 1 << 20, 16}},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(GifDecoder::Decode(c.bytes, &error, c.limits)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    EXPECT_TRUE(GifDecoder::Decode(good)) << "the same file whole";
}

}  // namespace
