// The frame writer's thread: files written whole in order, an index file only after every
// frame of its group, and the queue finished when the writer goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/gfx/ImageConversion.h"
#include "engine/gfx/PngFileWriter.h"
#include "engine/io/Files.h"
#include "tests/support/WorldFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::PngFileWriter;
using engine::TextureFormat;

// Makes an image of one shade, four bytes a pixel for RGBA32. The cast widens the product before
// it is multiplied, so it is not computed as int.
std::vector<uint8_t> Pixels(int w, int h, uint8_t shade) {
    return std::vector<uint8_t>(size_t(w) * h * 4, shade);
}

TEST(PngFileWriterTest, TheIndexFollowsItsFramesOnlyWhenEveryFrameWasWritten) {
    vh::test::TempDir dir;
    {
        PngFileWriter writer;
        // The shades are 0, 40 and 80; the last is encoded again at the end for comparison with
        // ok_2.png.
        for (int n = 0; n < 3; ++n)
            writer.WritePng(dir / ("ok_" + std::to_string(n) + ".png"), 8, 4, TextureFormat::RGBA32,
                            Pixels(8, 4, uint8_t(40 * n)), "ok");
        writer.WriteFileAfterGroup(dir / "ok.txt", "0.1-0.1-0.1", "ok");
        // A frame that cannot be encoded (too few pixels) fails its group only.
        writer.WritePng(dir / "bad_0.png", 8, 4, TextureFormat::RGBA32, Pixels(8, 4, 1), "bad");
        // Holds 2 * 2 * 4 = 16 bytes where an 8 by 4 frame needs 128, so encoding fails. The bad_0
        // frame queued before it is still written.
        writer.WritePng(dir / "bad_1.png", 8, 4, TextureFormat::RGBA32, Pixels(2, 2, 1), "bad");
        writer.WriteFileAfterGroup(dir / "bad.txt", "0.1-0.1", "bad");
        // After its index the group starts afresh.
        writer.WritePng(dir / "bad_2.png", 2, 2, TextureFormat::RGBA32, Pixels(2, 2, 9), "bad");
        writer.WriteFileAfterGroup(dir / "bad2.txt", "0.1", "bad");
        // The counters are read after the flush, when the writer's thread has worked through the
        // queue.
        writer.Flush();
        EXPECT_EQ(writer.pending(), 0u);
        // Just the bad frame counts as a failure; the index dropped because of it does not.
        EXPECT_EQ(writer.failures(), 1u);
        // Four files of the ok group, then bad_0.png, bad_2.png and bad2.txt.
        EXPECT_EQ(writer.filesWritten(), 7u);
    }
    EXPECT_EQ(engine::Files::ReadText(dir / "ok.txt"), "0.1-0.1-0.1");
    EXPECT_FALSE(engine::Files::Exists(dir / "bad.txt"));
    EXPECT_FALSE(engine::Files::Exists(dir / "bad_1.png"));
    EXPECT_TRUE(engine::Files::Exists(dir / "bad2.txt"));
    const auto png = engine::Files::ReadAll(dir / "ok_2.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(*png, engine::ImageConversion::EncodePNG(8, 4, TextureFormat::RGBA32,
                                                       Pixels(8, 4, 80).data()));
}

TEST(PngFileWriterTest, DestructionFinishesTheQueueAndLeavesNoTemporaryFile) {
    vh::test::TempDir dir;
    {
        // No Flush is called here, so the destructor alone must finish the 41 queued files. The
        // folder k is not created by the test either; the writer has to make it.
        PngFileWriter writer;
        for (int n = 0; n < 40; ++n)
            writer.WritePng(dir / "k" / ("f_" + std::to_string(n) + ".png"), 64, 32,
                            TextureFormat::RGBA32, Pixels(64, 32, uint8_t(n)), "k");
        writer.WriteFileAfterGroup(dir / "k" / "index.txt", "40", "k");
    }  // joined here, with everything written
    EXPECT_EQ(engine::Files::ReadText(dir / "k" / "index.txt"), "40");
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir / "k")) {
        ++files;
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
    // Forty frames and one index. A lost frame or a leftover file would change the count.
    EXPECT_EQ(files, 41);
}

}  // namespace
