/*
 * Checks gzip compression and decompression, in memory and between files, against fixed samples,
 * the gzip command and Python's gzip module. Each refusal is compared with its exact reason text,
 * so changing a message breaks these tests. The file tests work in a temporary directory and list
 * it at the end, which shows that no extra files are left behind by success or failure.
 */
#include "engine/io/Gzip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "tests/support/WorldFixture.h"

using engine::Gzip;
namespace fs = std::filesystem;

namespace {

// Text and noise, several file blocks long.
std::string Sample(size_t size) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string s;
    while (s.size() < size) {
        s += "line " + std::to_string(s.size()) + " of the sample\n";
        for (int i = 0; i < 40; ++i) s += static_cast<char>(rng() & 0xff);
    }
    // The loop may run past the requested size, so the surplus is cut off here.
    s.resize(size);
    return s;
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    // The stream is a temporary and closes at the end of this statement, so the bytes can be read
    // back on the next line.
    std::ofstream(p, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so comparing it with non-empty content
// fails.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names within a directory are unique, so if each entry is listed and the counts agree, the
// directory holds exactly these names, in whatever order it is walked.
bool OnlyFiles(const fs::path& dir, std::initializer_list<const char*> names) {
    size_t n = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        ++n;
        if (std::find_if(names.begin(), names.end(),
                         [&](const char* s) { return e.path().filename() == s; }) == names.end())
            return false;
    }
    return n == names.size();
}

}  // namespace

TEST(GzipTest, InflatesInMemoryUpToTheCap) {
    const std::string data = Sample(10000);
    const std::string gz = Gzip::Compress(data);
    // A gzip stream has at least a 10-byte header and an 8-byte trailer, 18 bytes in all.
    ASSERT_GT(gz.size(), 18u);

    auto exact = Gzip::Inflate(gz, data.size());
    ASSERT_TRUE(exact);
    EXPECT_EQ(*exact, data);
    // The fallback "x" tells a refusal apart from a successful, empty result.
    EXPECT_EQ(Gzip::Inflate(Gzip::Compress(""), 0).value_or("x"), "");

    std::string why;
    // One byte below the content's size is already too little, while a cap equal to the size
    // passes above.
    EXPECT_FALSE(Gzip::Inflate(gz, data.size() - 1, &why));
    EXPECT_EQ(why, "gzip content exceeds 9999 bytes");
}

TEST(GzipTest, RefusesWhatIsNotOneWholeGzipStream) {
    const std::string gz = Gzip::Compress(Sample(5000));
    std::string corrupt = gz;
    // The trailer is four bytes of CRC-32 followed by four of length, so this is the third CRC
    // byte. The compressed data stays intact and only the check fails.
    corrupt[gz.size() - 6] ^= 0x40;  // inside the CRC
    struct Case {
        std::string bytes, reason;
    } cases[] = {
        {"", "not a gzip stream"},
        {"plain text", "not a gzip stream"},
        {gz.substr(0, gz.size() / 2), "gzip stream cut short"},
        {gz.substr(0, gz.size() - 1), "gzip stream cut short"},
        {gz + "x", "data after the gzip stream"},
        {corrupt, "corrupt gzip stream: incorrect data check"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(Gzip::Inflate(c.bytes, 1 << 20, &why)) << c.reason;
        EXPECT_EQ(why, c.reason);
    }
}

TEST(GzipTest, FilesRoundTripWithTheStandardTools) {
    vh::test::TempDir dir;
    // The extra 123 bytes make the last block a partial one.
    const std::string data = Sample(3 * Gzip::kBlockSize + 123);
    WriteFile(dir / "plain", data);

    ASSERT_TRUE(Gzip::CompressFile(dir / "plain", dir / "ours.gz"));
    // With -c the output goes to stdout and ours.gz stays, as the directory listing at the end
    // expects.
    const std::string cmd =
        "gzip -dc '" + (dir / "ours.gz").string() + "' > '" + (dir / "by-gzip").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(ReadFile(dir / "by-gzip"), data);

    const std::string py =
        "python3 -c \"import gzip,sys; open(sys.argv[2],'wb').write("
        "gzip.compress(open(sys.argv[1],'rb').read()))\" '" +
        (dir / "plain").string() + "' '" + (dir / "py.gz").string() + "'";
    ASSERT_EQ(std::system(py.c_str()), 0);
    std::string why;
    ASSERT_TRUE(Gzip::DecompressFile(dir / "py.gz", dir / "back", data.size(), &why)) << why;
    EXPECT_EQ(ReadFile(dir / "back"), data);
    EXPECT_TRUE(OnlyFiles(dir.path(), {"plain", "ours.gz", "by-gzip", "py.gz", "back"}));
}

TEST(GzipTest, AFailedFileDecompressionLeavesTheTargetAlone) {
    vh::test::TempDir dir;
    const std::string data = Sample(5 * Gzip::kBlockSize);
    WriteFile(dir / "plain", data);
    ASSERT_TRUE(Gzip::CompressFile(dir / "plain", dir / "data.gz"));
    const std::string gz = ReadFile(dir / "data.gz");
    // Takes away the 8-byte trailer and the last two bytes before it.
    WriteFile(dir / "cut.gz", gz.substr(0, gz.size() - 10));
    WriteFile(dir / "tail.gz", gz + "more");
    WriteFile(dir / "target", "old content");

    struct Case {
        const char* from;
        uint64_t cap;
        std::string reason;
    } cases[] = {
        {"data.gz", data.size() - 1,
         "gzip content exceeds " + std::to_string(data.size() - 1) + " bytes"},
        {"plain", 1 << 20, "not a gzip stream"},
        {"cut.gz", 1 << 20, "gzip stream cut short"},
        {"tail.gz", 1 << 20, "data after the gzip stream"},
        {"missing.gz", 1 << 20, "cannot open " + (dir / "missing.gz").string()},
    };
    // All cases share one target, which must still hold its old content after each of them.
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(Gzip::DecompressFile(dir / c.from, dir / "target", c.cap, &why)) << c.from;
        EXPECT_EQ(why, c.reason);
        EXPECT_EQ(ReadFile(dir / "target"), "old content") << c.from;
    }
    EXPECT_TRUE(OnlyFiles(dir.path(), {"plain", "data.gz", "cut.gz", "tail.gz", "target"}));

    // The same target is replaced once the stream is whole and the cap equals the content's size.
    ASSERT_TRUE(Gzip::DecompressFile(dir / "data.gz", dir / "target", data.size()));
    EXPECT_EQ(ReadFile(dir / "target"), data);
}
