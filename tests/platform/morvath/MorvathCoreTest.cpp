// The console core through its C entry points, loaded as the bridge loads it.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/morvath/Bytes.h"
#include "platform/morvath/Rom.h"
#include "tests/platform/morvath/MorvathTestKit.h"
#include "tests/support/WorldFixture.h"

namespace {

using mvtest::Frame;
using mvtest::Morvath;
using mvtest::Pad;
using mvtest::Press;
using Clock = std::chrono::steady_clock;

// The pads depend on i alone, so a test can replay a stretch by shifting i: Script(i + 50) gives
// frame i of a continuation the inputs that frame 50 + i had. Player 1's A falls on frames 5, 35,
// 65 and X on 3, 20, 37; player 2 goes down in frames 20 to 39 and holds left in 35 to 69.
std::pair<Pad, Pad> Script(int i) {
    // Both players wander and use their buttons now and then.
    Pad p1{}, p2{};
    // Subtracting 0 or 1 works only while MORVATH_BTN_LEFT is numbered one below
    // MORVATH_BTN_RIGHT. Frames 0 to 39 pick right, 40 to 79 left, and so on in turn.
    p1[static_cast<size_t>(MORVATH_BTN_RIGHT - (i / 40) % 2)] = 1;  // right, then left
    p1[MORVATH_BTN_UP] = (i / 25) % 3 == 0;
    p1[MORVATH_BTN_A] = i % 30 == 5;
    p1[MORVATH_BTN_X] = i % 17 == 3;
    p2[MORVATH_BTN_DOWN] = (i / 20) % 2;
    p2[MORVATH_BTN_LEFT] = (i / 35) % 2;
    p2[MORVATH_BTN_B] = i % 45 == 10;
    return {p1, p2};
}

// A file that cannot be opened reads as an empty vector, so callers that index into the result
// rely on the file having been written before.
std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Recomputes the checksum of a state or backup-RAM file (CRC32 of the file, field as zero).
void ResealFile(std::vector<uint8_t>& f) {
    // The field must be zeroed before the sum is taken, since crc32 runs over the whole file,
    // these four bytes included. The field fills bytes 28 to 31, so f needs at least 32 bytes.
    morvath::Wr32(&f[28], 0);
    morvath::Wr32(&f[28], static_cast<uint32_t>(crc32(0, f.data(), static_cast<uInt>(f.size()))));
}

// Stores a matching crc in an edited image, so that StartGameMorvath has to refuse it for the edit
// itself and not just for a stale checksum.
void ResealRom(std::vector<uint8_t>& img) {
    morvath::Wr32(&img[morvath::kRomCrcOffset], morvath::RomCrc(img.data(), img.size()));
}

// A pixel counts once however many of its three channels differ. Both frames must have the same
// size, a multiple of 3, because only a.size() bounds the loop.
size_t CountDiff(const Frame& a, const Frame& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size(); i += 3)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++n;
    return n;
}

// Each test starts with rom1 freshly started on the library instance that mvtest::Primary hands
// out. That instance is shared between tests, so a test that changes something outliving a
// restart, such as the log function, puts it back itself.
class MorvathCore : public ::testing::Test {
protected:
    // InitMorvath comes before Start. A failed ASSERT here ends SetUp and the test body is
    // skipped, but TearDown still runs.
    void SetUp() override {
        m = &mvtest::Primary();
        ASSERT_NE(m->handle, nullptr);
        m->InitMorvath();
        rom1 = mvtest::RomBytes("ROMS/R_1EN");
        ASSERT_FALSE(rom1.empty());
        ASSERT_TRUE(m->Start(rom1));
    }
    void TearDown() override {
        // The check is needed because TearDown also runs after SetUp stopped at a library that did
        // not load; calling through its entry points would then crash.
        if (m && m->handle) m->ShutDownMorvath();
    }
    // Names a file in this test's own temporary folder, so files of different tests cannot meet.
    std::filesystem::path Path(const std::string& name) { return dir.path() / name; }

    Morvath* m = nullptr;
    std::vector<uint8_t> rom1;
    vh::test::TempDir dir;
};

TEST(MorvathLibrary, ExportsTheEntryPointsByNameAndNothingInternal) {
    Morvath& m = mvtest::Primary();
    ASSERT_NE(m.handle, nullptr);
    EXPECT_TRUE(m.missing.empty());
    // This is the mangled name of morvath::Core::Get(). Looking it up must fail, which shows that
    // the C++ internals stay hidden while the C entry points resolve.
    EXPECT_EQ(dlsym(m.handle, "_ZN7morvath4Core3GetEv"), nullptr);
}

// Takes the state and picture after 30 frames and compares both after each refused image, so a
// start that clears or half loads something before refusing would show.
TEST_F(MorvathCore, StartGameRefusesImagesThatAreNotRomsAndKeepsTheRunningGame) {
    m->Run(30, Script);
    const auto state = m->GetState();
    const Frame frame = m->GetFrame();

    // Edits a copy of rom1 and then reseals it, so the crc fits and the edited header field is
    // what has to be caught.
    auto withHeader = [&](auto edit) {
        auto img = rom1;
        edit(img);
        ResealRom(img);
        return img;
    };
    std::vector<uint8_t> random(rom1.size());
    // A fixed formula instead of a random generator keeps the bytes the same in each run, so a
    // failure can be repeated.
    for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<uint8_t>(i * 131 + 7);
    auto flipped = rom1;
    // One bit is flipped and the image is not resealed: here the checksum is what must notice.
    flipped[flipped.size() / 2] ^= 0x40;
    const auto lay = morvath::ParseRom(rom1.data(), rom1.size());
    // rom1 must parse in the first place, otherwise the refusals of its edited copies would prove
    // nothing.
    ASSERT_TRUE(lay);
    // This image is built whole, with parameters, palette, tiles and map, and lacks just the
    // sprite section. It shows that a well-formed file with a required section left out is refused
    // too.
    const std::vector<uint8_t> noSprites =
        morvath::BuildRom(9, "BROKEN", "EN",
                          {{morvath::kSecParams, std::vector<uint8_t>(morvath::kParamsSize, 1)},
                           {morvath::kSecPalette, std::vector<uint8_t>(morvath::kPaletteSize)},
                           {morvath::kSecTiles, std::vector<uint8_t>(32)},
                           {morvath::kSecMap, std::vector<uint8_t>(morvath::kMapSize)}});

    const std::vector<std::pair<const char*, std::vector<uint8_t>>> bad = {
        {"empty", {}},
        {"header only", std::vector<uint8_t>(rom1.begin(), rom1.begin() + 64)},
        {"truncated", std::vector<uint8_t>(rom1.begin(), rom1.begin() + rom1.size() / 2)},
        {"one byte changed", flipped},
        {"random bytes", random},
        {"wrong magic", withHeader([](auto& i) { i[0] = 'X'; })},
        {"version 2", withHeader([](auto& i) { morvath::Wr16(&i[8], 2); })},
        {"section past the end",
         withHeader([](auto& i) { morvath::Wr32(&i[64 + 8], 0xFFFF0000u); })},
        {"size field wrong", withHeader([](auto& i) { morvath::Wr32(&i[12], 100); })},
        {"no sprites", noSprites},
    };
    for (auto& [what, img] : bad) {
        auto copy = img;
        // An empty vector's data() may or may not be null, so the empty case passes nullptr
        // outright.
        EXPECT_EQ(m->StartGameMorvath(copy.empty() ? nullptr : copy.data(),
                                      static_cast<int>(copy.size())),
                  0)
            << what;
        EXPECT_EQ(m->GetState(), state) << what;
        EXPECT_EQ(m->GetFrame(), frame) << what;
    }
    // Valid bytes with a negative size: the size has to be checked before it is used as an
    // unsigned length.
    EXPECT_EQ(m->StartGameMorvath(rom1.data(), -5), 0);
    m->UpdateSinglePlayMorvath();
    // 30 frames before the refusals and one after them make 31, so the old game still runs and its
    // counter was not reset.
    EXPECT_EQ(m->FrameCount(), 31u);
}

// Compares the titles pairwise at their 30th frame. More than half the pixels must differ, so a
// changed caption or a few sprites would not be enough.
TEST_F(MorvathCore, TheThreeTitlesLookDifferent) {
    std::vector<Frame> frames;
    for (const char* name : {"ROMS/R_1EN", "ROMS/R_2EN", "ROMS/R_3EN"}) {
        ASSERT_TRUE(m->Start(mvtest::RomBytes(name))) << name;
        frames.push_back(m->Run(30).back());
    }
    const size_t pixels = MORVATH_WIDTH * MORVATH_HEIGHT;
    EXPECT_GT(CountDiff(frames[0], frames[1]), pixels / 2);
    EXPECT_GT(CountDiff(frames[0], frames[2]), pixels / 2);
    EXPECT_GT(CountDiff(frames[1], frames[2]), pixels / 2);
}

TEST_F(MorvathCore, TheSameInputsGiveTheSameFramesAndStates) {
    auto first = m->Run(200, Script);
    auto firstState = m->GetState();
    // Starting again has to bring back the whole initial state; anything left over from the first
    // 200 frames would show in the second run's frames or in its final state.
    ASSERT_TRUE(m->Start(rom1));
    auto second = m->Run(200, Script);
    EXPECT_EQ(first, second);
    EXPECT_EQ(firstState, m->GetState());
    // Without this, a core that draws one unchanging picture would pass the comparisons above.
    EXPECT_NE(first.front(), first.back());
}

// Holds one button for 12 frames and compares the last frame with that of an idle run of equal
// length. The restart before each try makes the button the sole difference between the two runs.
TEST_F(MorvathCore, EveryButtonOfEitherPadChangesThePicture) {
    const Frame still = m->Run(12).back();
    for (int player = 1; player <= 2; ++player)
        for (int button = 0; button < MORVATH_PAD_SIZE; ++button) {
            ASSERT_TRUE(m->Start(rom1));
            const Pad pressed = Press({button});
            const Frame after = m->Run(12, [&](int) {
                                     return player == 1 ? std::pair<Pad, Pad>{pressed, {}}
                                                        : std::pair<Pad, Pad>{{}, pressed};
                                 }).back();
            EXPECT_NE(after, still) << "player " << player << " button " << button;
        }
}

// An ignored button must give exactly the idle picture. The A button then shows that the pad still
// works in this mode, and Y that switching back to six buttons takes effect.
TEST_F(MorvathCore, ThreeButtonPadIgnoresXYZ) {
    const Frame still = m->Run(12).back();
    // Set once, ahead of the restarts in the loop, so the test also relies on the choice of pad
    // outlasting a Start.
    m->EnableSixButtonControllMorvath(0);
    for (int button : {MORVATH_BTN_X, MORVATH_BTN_Y, MORVATH_BTN_Z}) {
        ASSERT_TRUE(m->Start(rom1));
        EXPECT_EQ(m->Run(12,
                         [&](int) {
                             return std::pair<Pad, Pad>{Press({button}), {}};
                         })
                      .back(),
                  still)
            << button;
    }
    ASSERT_TRUE(m->Start(rom1));
    EXPECT_NE(m->Run(12,
                     [](int) {
                         return std::pair<Pad, Pad>{Press({MORVATH_BTN_A}), {}};
                     })
                  .back(),
              still);
    m->EnableSixButtonControllMorvath(1);
    ASSERT_TRUE(m->Start(rom1));
    EXPECT_NE(m->Run(12,
                     [](int) {
                         return std::pair<Pad, Pad>{Press({MORVATH_BTN_Y}), {}};
                     })
                  .back(),
              still);
}

TEST_F(MorvathCore, StateRoundTripPlainAndCompressedReproducesTheNextFrames) {
    m->Run(50, Script);
    // The 64 extra bytes of 0xCD are a guard: GetStateMorvath gets no size, so writing past
    // MORVATH_STATE_SIZE would overwrite them and fail the next check.
    std::vector<uint8_t> state(MORVATH_STATE_SIZE + 64, 0xCD);
    m->GetStateMorvath(state.data());
    EXPECT_TRUE(std::all_of(state.end() - 64, state.end(), [](uint8_t b) { return b == 0xCD; }));
    state.resize(MORVATH_STATE_SIZE);
    auto next = [](int i) { return Script(i + 50); };
    // These are frames 50 to 109 of the script, drawn from the state just taken. Each restore
    // below has to lead to exactly the same 60 frames.
    const auto expected = m->Run(60, next);

    m->Run(7, Script);  // wander off, then come back
    m->SetStateMorvath(state.data());
    EXPECT_EQ(m->Run(60, next), expected);

    std::vector<uint8_t> packed(MORVATH_STATE_SIZE);
    const int n =
        m->LZ4Compress(state.data(), packed.data(), MORVATH_STATE_SIZE, MORVATH_STATE_SIZE);
    ASSERT_GT(n, 0);
    EXPECT_LT(n, MORVATH_STATE_SIZE / 8);  // states are mostly quiet memory
    // Sixteen guard bytes again, this time to show that decoding writes nothing beyond the state's
    // size.
    std::vector<uint8_t> unpacked(MORVATH_STATE_SIZE + 16, 0xAA);
    EXPECT_EQ(m->LZ4DeCompress(packed.data(), unpacked.data(), n, MORVATH_STATE_SIZE),
              MORVATH_STATE_SIZE);
    EXPECT_TRUE(
        std::all_of(unpacked.end() - 16, unpacked.end(), [](uint8_t b) { return b == 0xAA; }));
    unpacked.resize(MORVATH_STATE_SIZE);
    EXPECT_EQ(unpacked, state);
    // Moves the game on first, so that the load has something to undo; otherwise a load that did
    // nothing could go unnoticed.
    m->Run(3, Script);
    m->SetStateMorvath(unpacked.data());
    EXPECT_EQ(m->Run(60, next), expected);
}

// A failed decode returns a negative number, a failed compression 0. In either case the caller's
// limit holds: the decoder leaves the bytes from out[max] onward as they were.
TEST_F(MorvathCore, Lz4DecodingStaysWithinItsBounds) {
    const auto state = m->GetState();
    std::vector<uint8_t> packed(MORVATH_STATE_SIZE);
    auto src = state;
    const int n = m->LZ4Compress(src.data(), packed.data(), MORVATH_STATE_SIZE, MORVATH_STATE_SIZE);
    ASSERT_GT(n, 0);
    std::vector<uint8_t> garbage(2000);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 97 + 13);

    // One decoder call: the source and its size, and the room the decoder is told it has, which
    // can be smaller than the buffer really is.
    struct Case {
        const char* what;
        uint8_t* src;
        int srcSize;
        int max;
    };
    const Case cases[] = {
        {"cut short", packed.data(), n / 2, MORVATH_STATE_SIZE},
        {"output too small", packed.data(), n, 1000},
        {"garbage", garbage.data(), static_cast<int>(garbage.size()), MORVATH_STATE_SIZE},
        {"empty", packed.data(), 0, MORVATH_STATE_SIZE},
        {"no room", packed.data(), n, 0},
    };
    for (const Case& c : cases) {
        // The buffer is larger than any limit in the table, so an overrun lands in memory the test
        // owns and can inspect. With a limit of 1000, out[1000] onward must still hold 0x5A; with
        // 0, the whole buffer must.
        std::vector<uint8_t> out(MORVATH_STATE_SIZE + 16, 0x5A);
        const int r = m->LZ4DeCompress(c.src, out.data(), c.srcSize, c.max);
        EXPECT_LT(r, 0) << c.what;
        const size_t limit = static_cast<size_t>(std::max(c.max, 0));
        EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(limit), out.end(),
                                [](uint8_t b) { return b == 0x5A; }))
            << c.what;
    }
    EXPECT_LT(m->LZ4DeCompress(nullptr, packed.data(), n, MORVATH_STATE_SIZE), 0);
    // Eight bytes are too few for the packed state, so the compressor has to give up with 0 and
    // not report a partial result.
    EXPECT_EQ(m->LZ4Compress(src.data(), packed.data(), MORVATH_STATE_SIZE, 8), 0);
    EXPECT_EQ(m->LZ4Compress(nullptr, packed.data(), MORVATH_STATE_SIZE, MORVATH_STATE_SIZE), 0);
}

// In GetValueAtMorvath the second argument selects 16 bits instead of 32, and the third reads the
// hex digits as decimal ones: the same memory gives 0x5678 or 5678.
TEST_F(MorvathCore, RamValuesReadInTheWidthAndEncodingTheFlagsSelect) {
    m->WriteValueAtMorvath(0x200, 0x12345678u, 0);
    EXPECT_EQ(m->GetValueAtMorvath(0x200, 0, 0), 0x12345678);
    EXPECT_EQ(m->GetValueAtMorvath(0x200, 1, 0), 0x5678);
    EXPECT_EQ(m->GetValueAtMorvath(0x200, 0, 1), 12345678);
    EXPECT_EQ(m->GetValueAtMorvath(0x200, 1, 1), 5678);
    // The lowest byte comes first, so 0x12345678 at 0x200 puts 0x78 there and 0x12 at 0x203.
    EXPECT_EQ(m->GetByteAtMorvath(0x200), 0x78);
    EXPECT_EQ(m->GetByteAtMorvath(0x203), 0x12);

    // A marker right behind the two bytes at 0x212 and 0x213; a 32-bit write there would overwrite
    // it.
    m->WriteByteAtMorvath(0x214, 0xEE);
    m->WriteValueAtMorvath(0x212, 0xFFFFABCDu, 1);  // only 16 bits land
    EXPECT_EQ(m->GetValueAtMorvath(0x212, 1, 0), 0xABCD);
    EXPECT_EQ(m->GetByteAtMorvath(0x214), 0xEE);
    // The digits A to D have no decimal meaning, so the value as a whole reads as 0.
    EXPECT_EQ(m->GetValueAtMorvath(0x212, 1, 1), 0);  // not BCD
    m->WriteByteAtMorvath(0x220, 0x1FF);
    EXPECT_EQ(m->GetByteAtMorvath(0x220), 0xFF);

    // The last bytes are readable; anything reaching past the RAM reads 0 and writes nothing.
    m->WriteValueAtMorvath(0xFFFE, 0x4242, 1);
    EXPECT_EQ(m->GetValueAtMorvath(0xFFFE, 1, 0), 0x4242);
    // Addresses end at 0xFFFF. A 16-bit read there needs one byte too many, and so does a 32-bit
    // read at 0xFFFD, which would reach 0x10000.
    EXPECT_EQ(m->GetValueAtMorvath(0xFFFF, 1, 0), 0);
    EXPECT_EQ(m->GetValueAtMorvath(0xFFFD, 0, 0), 0);
    // Adding the width to this address in 32 bits wraps round to 3, so a plain address + width <=
    // size test would let it through. The write at 0xFFFFFFFE below is the same case, wrapping to
    // 2.
    EXPECT_EQ(m->GetValueAtMorvath(0xFFFFFFFFu, 0, 0), 0);
    EXPECT_EQ(m->GetByteAtMorvath(0x10000), 0);
    const auto state = m->GetState();
    m->WriteValueAtMorvath(0xFFFF, 1, 1);
    m->WriteValueAtMorvath(0xFFFFFFFEu, 1, 0);
    m->WriteByteAtMorvath(0x10000, 1);
    EXPECT_EQ(m->GetState(), state);
}

TEST_F(MorvathCore, TheScoreLivesInRamAndShowsOnScreen) {
    const Frame plain = m->Run(1).back();
    ASSERT_TRUE(m->Start(rom1));
    // The score is kept as decimal digits in hex form, so 0x1234 means 1234 points. A single frame
    // then has to draw it and also raise the high score to it.
    m->WriteValueAtMorvath(MORVATH_RAM_SCORE1, 0x1234, 0);
    const Frame scored = m->Run(1).back();
    EXPECT_NE(scored, plain);
    EXPECT_EQ(m->GetValueAtMorvath(MORVATH_RAM_SCORE1, 0, 1), 1234);
    EXPECT_EQ(m->GetValueAtMorvath(MORVATH_RAM_HISCORE, 0, 1), 1234);
}

// Reads past the image give 0 and writes there are dropped. A patch inside it acts on the running
// game, which is shown by the distance the player covers.
TEST_F(MorvathCore, RomBytesCanBeReadAndPatched) {
    EXPECT_EQ(m->GetRomAtMorvath(0), 'M');
    EXPECT_EQ(m->GetRomAtMorvath(static_cast<uint32_t>(rom1.size() - 1)), rom1.back());
    EXPECT_EQ(m->GetRomAtMorvath(static_cast<uint32_t>(rom1.size())), 0);
    const auto lay = morvath::ParseRom(rom1.data(), rom1.size());
    ASSERT_TRUE(lay);
    auto right = [](int) { return std::pair<Pad, Pad>{Press({MORVATH_BTN_RIGHT}), {}}; };
    m->Run(10, right);
    const int slow = m->GetValueAtMorvath(MORVATH_RAM_PLAYER1, 1, 0);
    ASSERT_TRUE(m->Start(rom1));
    // Patched after Start, so the new speed has to be picked up by a game already running, without
    // another start.
    m->WriteRomAtMorvath(lay->params, 8);  // player speed
    EXPECT_EQ(m->GetRomAtMorvath(lay->params), 8);
    m->Run(10, right);
    // Over 10 frames, a lead of more than 40 means that the player moved over 4 units a frame
    // further than before.
    EXPECT_GT(m->GetValueAtMorvath(MORVATH_RAM_PLAYER1, 1, 0), slow + 40);
    m->WriteRomAtMorvath(static_cast<uint32_t>(rom1.size()) + 10, 1);  // ignored
}

TEST_F(MorvathCore, FrameCopyTakesOnlyTheFullSize) {
    m->Run(5, Script);
    const Frame frame = m->GetFrame();
    // A buffer for 160 by 120 pixels is far smaller than a full frame. The call must not write to
    // it at all, neither a scaled picture nor the first part of the full one.
    std::vector<uint8_t> small(160 * 120 * 3, 0x77);
    m->GetFrameBufferMorvath(small.data(), 160, 120);
    EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](uint8_t b) { return b == 0x77; }));
    m->GetFrameBufferMorvath(nullptr, MORVATH_WIDTH, MORVATH_HEIGHT);
    uint8_t pixel[3];
    m->GetFirstPixelMorvath(pixel);
    // The first pixel is the frame's first three bytes, which is the picture's bottom left corner
    // because the bottom row is stored first.
    EXPECT_TRUE(std::equal(pixel, pixel + 3, frame.begin()));
}

TEST_F(MorvathCore, FramesRunBottomRowFirstWithThePictureUpright) {
    const std::array<uint8_t, 3> white = {255, 255, 255};
    // Tells whether all the given picture points, counted from the top, are white. With
    // upsideDown, y becomes MORVATH_HEIGHT - 1 - y, so the same strokes are looked for in a
    // mirrored picture.
    auto allWhite = [&](const Frame& f, const std::vector<std::pair<int, int>>& points,
                        bool upsideDown) {
        return std::all_of(points.begin(), points.end(), [&](auto p) {
            return mvtest::PictureAt(
                       f, p.first, upsideDown ? MORVATH_HEIGHT - 1 - p.second : p.second) == white;
        });
    };
    // The HUD's "1P" at the top left: its strokes lie in the frame's last rows.
    const auto one = mvtest::GlyphStrokes(1, 0, mvtest::kGlyphOne);
    const Frame frame = m->Run(2).back();
    EXPECT_TRUE(allWhite(frame, one, false));
    EXPECT_FALSE(allWhite(frame, one, true)) << "the check would not see a picture upside down";
    // Byte offset of the last stored row, the top of the picture: 239 * 320 * 3 = 229440. Pixel 11
    // of that row begins 33 bytes later.
    const size_t top = static_cast<size_t>(MORVATH_HEIGHT - 1) * MORVATH_WIDTH * 3;
    EXPECT_TRUE(std::equal(white.begin(), white.end(), frame.begin() + top + 11 * 3))
        << "pixel (11, 0) of the picture is the 12th of the frame's last row";

    // "SCROLL OFF" on the bottom text line: its strokes lie in the frame's first rows.
    const Frame scrollOff = m->Run(1, [](int) {
                                 return std::pair<Pad, Pad>{Press({MORVATH_BTN_MODE}), {}};
                             }).back();
    const auto s = mvtest::GlyphStrokes(15, 29, mvtest::kGlyphS);
    EXPECT_TRUE(allWhite(scrollOff, s, false));
    EXPECT_FALSE(allWhite(scrollOff, s, true));
    // The picture's row 232 is stored as row 239 - 232 = 7, so the pixel begins at byte (7 * 320 +
    // 122) * 3 = 7086.
    EXPECT_TRUE(std::equal(white.begin(), white.end(), scrollOff.begin() + (7 * 320 + 122) * 3))
        << "pixel (122, 232) of the picture is in the frame's row 7";

    // Rewind frames come in the same order.
    m->SetupGameReWindStateMorvath(1);
    const Frame last = m->Run(3).back();
    std::vector<uint8_t> rewound(MORVATH_FRAME_SIZE);
    ASSERT_EQ(m->GetFrameRewindBufferMorvath(rewound.data(), MORVATH_WIDTH, MORVATH_HEIGHT), 1);
    EXPECT_EQ(rewound, last);
    EXPECT_TRUE(allWhite(rewound, one, false));
}

// The second machine stands in for a later session: all it gets from the first is the ROM and the
// file, and both must then draw the same next 60 frames.
TEST_F(MorvathCore, StateFileSavedByOneMachineContinuesOnAnother) {
    m->Run(40, Script);
    const auto path = Path("slot1.sav");
    ASSERT_EQ(m->SaveGameMorvath(path.c_str()), 1);
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename(), "slot1.sav");  // no temporary left behind

    auto other = mvtest::Secondary(dir.path());
    ASSERT_TRUE(other);
    other->InitMorvath();
    ASSERT_TRUE(other->Start(rom1));
    // Puts the second machine in a different state, so the equality below can come only from the
    // load.
    other->Run(3);
    ASSERT_EQ(other->LoadGameMorvath(path.c_str(), 0), 1);
    EXPECT_EQ(other->GetState(), m->GetState());
    auto next = [](int i) { return Script(i + 40); };
    EXPECT_EQ(other->Run(60, next), m->Run(60, next));
    // The ROM id is an accepted crc as well.
    const int romId = static_cast<int>(morvath::Rd32(&rom1[morvath::kRomCrcOffset]));
    EXPECT_EQ(other->LoadGameMorvath(path.c_str(), romId), 1);
    // The fixture's TearDown shuts down just the primary instance, so this one is shut down here.
    other->ShutDownMorvath();
}

TEST_F(MorvathCore, BadStateFilesAreRefusedAndTheStateIsKept) {
    m->Run(20, Script);
    const auto good = Path("good.sav");
    ASSERT_EQ(m->SaveGameMorvath(good.c_str()), 1);
    const auto bytes = ReadFile(good);
    ASSERT_GT(bytes.size(), 32u);
    // Twenty more frames move the game away from the saved state, so a bad file that was loaded
    // after all would change what GetState returns.
    m->Run(20, Script);
    const auto state = m->GetState();

    auto variant = [&](auto edit) {
        auto b = bytes;
        edit(b);
        return b;
    };
    // Offsets used by the edits: the magic at 0, version at 4, ROM id at 8, decoded size at 12,
    // checksum at 28 and the packed state from 32. Edits without ResealFile test the checksum;
    // those with it carry a correct one, so the check behind it has to refuse them.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> files = {
        {"empty", {}},
        {"short", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20)},
        {"header only", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 32)},
        {"payload cut", std::vector<uint8_t>(bytes.begin(), bytes.end() - 10)},
        {"payload byte changed", variant([](auto& b) { b[b.size() - 5] ^= 1; })},
        {"checksum changed", variant([](auto& b) { b[29] ^= 1; })},
        {"version 2", variant([](auto& b) {
             morvath::Wr16(&b[4], 2);
             ResealFile(b);
         })},
        {"other ROM", variant([](auto& b) {
             morvath::Wr32(&b[8], 0x12345678u);
             ResealFile(b);
         })},
        {"backup-RAM magic", variant([](auto& b) {
             std::memcpy(b.data(), "MVBR", 4);
             ResealFile(b);
         })},
        {"wrong decoded size", variant([](auto& b) {
             morvath::Wr32(&b[12], 1000);
             ResealFile(b);
         })},
        {"payload not LZ4", variant([](auto& b) {
             std::fill(b.begin() + 32, b.end(), 0xFF);
             ResealFile(b);
         })},
    };
    for (auto& [what, content] : files) {
        const auto p = Path("bad.sav");
        WriteFile(p, content);
        EXPECT_EQ(m->LoadGameMorvath(p.c_str(), 0), 0) << what;
        EXPECT_EQ(m->GetState(), state) << what;
    }
    EXPECT_EQ(m->LoadGameMorvath(Path("missing.sav").c_str(), 0), 0);
    EXPECT_EQ(m->LoadGameMorvath(dir.path().c_str(), 0), 0);
    EXPECT_EQ(m->LoadGameMorvath(nullptr, 0), 0);
    EXPECT_EQ(m->LoadGameMorvath(good.c_str(), 12345), 0);  // crc of another ROM
    EXPECT_EQ(m->GetState(), state);
    // The untouched file still loads, so the refusals above were due to the edits and not to a
    // core that refuses everything.
    EXPECT_EQ(m->LoadGameMorvath(good.c_str(), 0), 1);
}

TEST_F(MorvathCore, SavingFailsCleanly) {
    EXPECT_EQ(m->SaveGameMorvath(Path("no/such/folder/x.sav").c_str()), 0);
    EXPECT_EQ(m->SaveGameMorvath(nullptr), 0);
    // A fresh init drops the game that SetUp started, and with no state to save the call must fail
    // without creating the file.
    m->InitMorvath();  // no ROM running
    EXPECT_EQ(m->SaveGameMorvath(Path("x.sav").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(Path("x.sav")));
}

TEST_F(MorvathCore, BackupRamKeepsTheHighScoreAcrossSessions) {
    const auto bram = Path("title1.brm");
    m->SetBramSavePath(bram.c_str());
    m->WriteValueAtMorvath(MORVATH_RAM_SCORE1, 0x4321, 0);
    // The frames are needed before saving: the score was written straight into RAM, and running
    // the game is what carries it over to the high score.
    m->Run(2);
    m->SaveBram();
    ASSERT_TRUE(std::filesystem::exists(bram));

    m->ShutDownMorvath();
    m->InitMorvath();
    // The path is given again after the new init, and Start comes before LoadBram, because whether
    // the file fits depends on the ROM that is running.
    m->SetBramSavePath(bram.c_str());
    ASSERT_TRUE(m->Start(rom1));
    m->LoadBram();
    m->Run(1);
    EXPECT_EQ(m->GetValueAtMorvath(MORVATH_RAM_HISCORE, 0, 1), 4321);

    // A damaged file, or one of another title, is not taken.
    auto bytes = ReadFile(bram);
    // The checksum is left as it was, so the flipped bit makes the file fail it. The high score
    // then stays at the 0 of a fresh start.
    bytes[40] ^= 0x10;
    WriteFile(Path("damaged.brm"), bytes);
    ASSERT_TRUE(m->Start(rom1));
    m->SetBramSavePath(Path("damaged.brm").c_str());
    m->LoadBram();
    m->Run(1);
    EXPECT_EQ(m->GetValueAtMorvath(MORVATH_RAM_HISCORE, 0, 1), 0);
    ASSERT_TRUE(m->Start(mvtest::RomBytes("ROMS/R_2EN")));
    // The intact file again, now under another title: its contents are sound and just the ROM
    // differs.
    m->SetBramSavePath(bram.c_str());
    m->LoadBram();
    m->Run(1);
    EXPECT_EQ(m->GetValueAtMorvath(MORVATH_RAM_HISCORE, 0, 1), 0);
}

// The core's reports, from any thread.
std::mutex g_logMutex;
// Guarded by g_logMutex; Collect appends to it and TakeLog empties it.
std::vector<std::string> g_log;
// Copies the text into a string, so the core's pointer need not stay valid after the call.
void Collect(const char* line) {
    std::lock_guard lock(g_logMutex);
    g_log.emplace_back(line);
}
// Returns the lines gathered since the previous call and leaves the list empty, so each step of a
// test sees its own messages.
std::vector<std::string> TakeLog() {
    std::lock_guard lock(g_logMutex);
    return std::exchange(g_log, {});
}

TEST_F(MorvathCore, BackupRamThatDoesNotReadIsKeptAsideOrLeftAloneAndSaid) {
    namespace fs = std::filesystem;
    const auto good = Path("good.brm");
    m->SetBramSavePath(good.c_str());
    m->WriteValueAtMorvath(MORVATH_RAM_SCORE1, 0x777, 0);
    m->Run(2);
    m->SaveBram();
    const auto bytes = ReadFile(good);
    m->MorvathSetLogFunc(&Collect);
    // Drops whatever was reported so far, so the counts below start from zero.
    TakeLog();

    // Damaged: moved aside whole, the game starts on blank backup RAM, which is saved anew.
    auto damaged = bytes;
    damaged[40] ^= 0x10;
    const auto file = Path("1Bram.sav");
    WriteFile(file, damaged);
    ASSERT_TRUE(m->Start(rom1));
    m->SetBramSavePath(file.c_str());
    m->LoadBram();
    auto log = TakeLog();
    // Exactly one line: the damage is reported once, and the same line names the file it was moved
    // to.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("backup RAM: " + file.string() +
                          " is damaged (its checksum does not match); it is kept as "
                          "1Bram.sav.bad-"),
              std::string::npos)
        << log[0];
    EXPECT_FALSE(fs::exists(file));
    std::vector<fs::path> aside;
    for (auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().starts_with("1Bram.sav.bad-")) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), damaged);
    m->SaveBram();
    EXPECT_TRUE(fs::exists(file)) << "a new one takes its place";

    // Not readable as a file: left as it is and never written over by this session.
    fs::remove(file);
    // A folder under the save file's name, with another folder inside, so it can be neither read
    // as a file nor simply replaced by one.
    fs::create_directories(file / "inside");
    ASSERT_TRUE(m->Start(rom1));
    m->SetBramSavePath(file.c_str());
    m->LoadBram();
    m->SaveBram();
    log = TakeLog();
    // One line for the load and the save together: after the refused load, SaveBram skips the
    // write without a further message.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(file.string() + " is a directory; the game starts without it and it is "
                                          "not written over"),
              std::string::npos)
        << log[0];
    EXPECT_TRUE(fs::is_directory(file / "inside"));

    // A failed write says so (a folder that is not there).
    m->SetBramSavePath(Path("missing/1Bram.sav").c_str());
    // With a new path set, saving is tried again, and this failure gets a message of its own.
    m->SaveBram();
    log = TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("backup RAM: not written (cannot create a temporary file in"),
              std::string::npos)
        << log[0];
    // The library outlives this test, so the callback is removed to keep later tests from writing
    // to g_log.
    m->MorvathSetLogFunc(nullptr);
}

TEST_F(MorvathCore, RewindPlaysTheLastFramesNewestFirstAndContinuesFromThere) {
    std::vector<uint8_t> buffer(MORVATH_FRAME_SIZE, 0x5A);
    // No history has been set up yet, so there is nothing to play and the call returns 0.
    EXPECT_EQ(m->GetFrameRewindBufferMorvath(buffer.data(), MORVATH_WIDTH, MORVATH_HEIGHT), 0);

    m->SetupGameReWindStateMorvath(1);  // 60 frames
    const auto frames = m->Run(150, Script);
    std::vector<Frame> played;
    // The limit of 1000 ends the loop even if playback never ran out; the size check below would
    // then fail.
    while (played.size() < 1000 &&
           m->GetFrameRewindBufferMorvath(buffer.data(), MORVATH_WIDTH, MORVATH_HEIGHT))
        played.push_back(buffer);
    // One second is 60 frames, so of the 150 drawn the last 60 remain: playback goes from
    // frames[149] down to frames[90].
    ASSERT_EQ(played.size(), 60u);
    for (size_t k = 0; k < played.size(); ++k)
        EXPECT_EQ(played[k], frames[149 - k]) << "playback frame " << k;

    std::fill(buffer.begin(), buffer.end(), 0x5A);
    EXPECT_EQ(m->GetFrameRewindBufferMorvath(buffer.data(), MORVATH_WIDTH, MORVATH_HEIGHT), 0);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0x5A; }));

    // Takes up the game at the frame shown last. That is frames[90], the 91st drawn, hence a count
    // of 91 and Script(91) as the next input.
    m->LoadGameReWindStateMorvath();
    EXPECT_EQ(m->FrameCount(), 91u);
    EXPECT_EQ(m->GetFrame(), frames[90]);
    EXPECT_EQ(m->Run(1, [](int) { return Script(91); }).back(), frames[91]);
    // The history now ends at the state reached: a new playback starts there.
    ASSERT_EQ(m->GetFrameRewindBufferMorvath(buffer.data(), MORVATH_WIDTH, MORVATH_HEIGHT), 1);
    EXPECT_EQ(buffer, frames[91]);
    ASSERT_EQ(m->GetFrameRewindBufferMorvath(buffer.data(), MORVATH_WIDTH, MORVATH_HEIGHT), 1);
    EXPECT_EQ(buffer, frames[90]);
}

TEST_F(MorvathCore, RewindHistoryStaysBoundedOverMinutesOfPlay) {
    m->SetupGameReWindStateMorvath(15);
    std::vector<int64_t> perMinute;
    for (int minute = 0; minute < 5; ++minute) {
        for (int f = 0; f < 60 * 60; ++f) {
            // The index runs on across minutes, so the inputs form one long session. Frames are
            // stepped by hand because Run returns every picture, which at 230400 bytes each would
            // be about 830 MB a minute.
            auto pads = Script(minute * 3600 + f);
            m->Input(pads.first, pads.second);
            m->UpdateSinglePlayMorvath();
        }
        EXPECT_EQ(m->MorvathRewindFrames(), 15 * 60);
        perMinute.push_back(m->MorvathRewindMemoryBytes());
    }
    std::printf("rewind history of 15 s: %lld bytes\n", static_cast<long long>(perMinute.back()));
    // 4 << 20 is 4 MiB for 900 frames, whose raw pictures alone would take about 207 MB, so the
    // history cannot be holding plain pictures.
    for (int64_t bytes : perMinute) EXPECT_LT(bytes, 4 << 20);
    // The history is full within the first 15 seconds, so later minutes may vary with the content
    // but must not keep growing.
    EXPECT_LT(perMinute.back(), perMinute.front() * 3 / 2);
    // A length of 0 switches the history off and has to give its memory back, down to less than 64
    // KiB.
    m->SetupGameReWindStateMorvath(0);
    EXPECT_EQ(m->MorvathRewindFrames(), 0);
    EXPECT_LT(m->MorvathRewindMemoryBytes(), 1 << 16);
}

TEST_F(MorvathCore, UpdateMorvathPacesSixtyFramesASecondAndBlocksWhilePaused) {
    auto t0 = Clock::now();
    for (int i = 0; i < 30; ++i) m->UpdateMorvath();
    // Thirty frames at 60 a second last 500 ms. The limit is a little lower because the first may
    // run without a wait, leaving 29 gaps of about 483 ms. There is no upper limit, so a slow
    // machine does not fail the test.
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(480));
    EXPECT_EQ(m->FrameCount(), 30u);

    m->OnPauseMorvath();
    const Frame paused = m->GetFrame();
    t0 = Clock::now();
    for (int i = 0; i < 12; ++i) m->UpdateMorvath();
    // While paused the call still waits its frame time, 12 of them making about 200 ms, so a
    // caller looping on it does not spin.
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(180));
    EXPECT_EQ(m->FrameCount(), 30u);
    EXPECT_EQ(m->GetFrame(), paused);
    // The two other update calls must respect the pause as well and leave the frame counter alone.
    m->UpdateSinglePlayMorvath();
    m->UpdateInMicroMorvath(0);
    EXPECT_EQ(m->FrameCount(), 30u);

    m->OnResumeMorvath();
    m->UpdateMorvath();
    EXPECT_EQ(m->FrameCount(), 31u);
}

TEST_F(MorvathCore, UpdateInMicroRunsExactlyOneFrameInItsBudget) {
    const auto t0 = Clock::now();
    for (int i = 0; i < 10; ++i) m->UpdateInMicroMorvath(20000);
    // The budget is in microseconds: 10 calls of 20000 make 200 ms, with 5 ms allowed for
    // rounding.
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(195));
    EXPECT_EQ(m->FrameCount(), 10u);
    // A budget that is zero, negative or too short for a frame still runs one frame per call, so
    // 10 becomes 13.
    for (int budget : {0, -50, 1}) m->UpdateInMicroMorvath(budget);
    EXPECT_EQ(m->FrameCount(), 13u);
    m->UpdateSinglePlayMorvath();
    EXPECT_EQ(m->FrameCount(), 14u);
}

TEST_F(MorvathCore, SoundIsProducedOnlyWhileEnabledAndInFocus) {
    std::vector<int16_t> pcm(8000, 7);
    // Empties the sound queue first, so the returned count covers just the frames run here. The
    // last read also leaves its samples in pcm for the checks that follow.
    auto produced = [&](int frames) {
        m->MorvathReadAudio(pcm.data(), static_cast<int>(pcm.size()));  // drain
        m->Run(frames);
        return m->MorvathReadAudio(pcm.data(), static_cast<int>(pcm.size()));
    };
    EXPECT_EQ(produced(3), 0);
    // pcm was filled with 7, so the zeros show that a read with no sound to give still fills the
    // buffer with silence.
    EXPECT_TRUE(std::all_of(pcm.begin(), pcm.end(), [](int16_t s) { return s == 0; }));

    m->EnableSoundMorvath(1);
    m->UpdateContext(1);
    // Each frame adds MORVATH_AUDIO_RATE / MORVATH_FPS samples, five times that here.
    EXPECT_EQ(produced(5), 5 * MORVATH_AUDIO_RATE / MORVATH_FPS);
    EXPECT_TRUE(std::any_of(pcm.begin(), pcm.begin() + 4000, [](int16_t s) { return s != 0; }));

    m->UpdateContext(0);
    EXPECT_EQ(produced(3), 0);
    m->UpdateContext(1);
    // Focus was given back on the line above, so it is the background state alone that silences
    // the game here.
    m->OnEnterBackGroundMorvath();
    EXPECT_EQ(produced(3), 0);
    m->OnEnterForeGroundMorvath();
    EXPECT_EQ(produced(1), MORVATH_AUDIO_RATE / MORVATH_FPS);
    m->EnableSoundMorvath(0);
    EXPECT_EQ(produced(3), 0);
}

TEST_F(MorvathCore, LocalNetworkCallsAreSafeWithoutAPeer) {
    m->DestroyedClientServerMorvath();
    // The second call finds nothing left to close and must simply return.
    m->DestroyedClientServerMorvath();
    m->SetEmulatorForMultiPlayerMorvath();  // no server or client: stays single-player
    EXPECT_EQ(m->IsInMultiplayerModeMorvath(), 0);
    EXPECT_EQ(m->IsClientConnectedMorvath(), 0);
    EXPECT_EQ(m->IsClientConnectedtoServerMorvath(), 0);
    m->SendQuitMessageToOther();
    m->ClientReConnectMorvath();
    m->WaitingForClientConnectedMorvath();
    m->ForcedOnlineThreadUpdateMorvath(1);
    m->ForcedOnlineThreadUpdateMorvath(0);
    for (const char* bad : {"", "not an address", "0.0.0.0", "::1", "127.0.0.1.5"})
        EXPECT_EQ(m->CreateServerMorvath(bad, 0), 0u) << bad;
    EXPECT_EQ(m->CreateServerMorvath(nullptr, 0), 0u);
    // Ports end at 65535, so 70000 has to be refused and not cut down to 16 bits, which would give
    // 4464.
    EXPECT_EQ(m->CreateServerMorvath("127.0.0.1", 70000), 0u);
    EXPECT_EQ(m->CreateClientMorvath(0, 7779), 0);
    EXPECT_EQ(m->CreateClientMorvath(0x7F000001u, 0), 0);
    m->UpdateSinglePlayMorvath();
    // After all these calls the single-player game still advances by its one frame.
    EXPECT_EQ(m->FrameCount(), 1u);
}

TEST_F(MorvathCore, TheLoopbackTestSettingRefusesOtherHostsAtOnce) {
    // The library was loaded in SetUp, before this line, so the setting has to be read later than
    // at load time.
    ASSERT_EQ(setenv("MORVATH_LAN_LOOPBACK_ONLY", "1", 1), 0);
    EXPECT_EQ(m->CreateClientMorvath(0x0A000007u, 7779), 0) << "10.0.0.7";
    EXPECT_EQ(m->CreateClientMorvath(0x80000001u, 7779), 0) << "128.0.0.1";
    // The 1 means that the attempt was started, not that anyone answered, so it is closed again on
    // the next line.
    EXPECT_EQ(m->CreateClientMorvath(0x7F000002u, 7779), 1) << "127.0.0.2 is tried";
    m->DestroyedClientServerMorvath();
    // The environment belongs to the whole process; left set, the variable would restrict the
    // network tests that run later.
    unsetenv("MORVATH_LAN_LOOPBACK_ONLY");
}

}  // namespace
