// The emulator bridge driven as the session host drives it, over the real core.
#include <lz4.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "emulation/session/MorvathLibrary.h"
#include "tests/emulation/BridgeFixture.h"

using namespace bridgetest;

namespace {

// Little-endian read: bytes 4C 25 02 00 give 0x0002254C, which is 140620. The top byte is widened
// to unsigned before its shift because a value of 0x80 or more would run into the sign bit of an
// int. The caller must make sure that at + 3 is inside b.
uint32_t Rd32(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The file's checksum made right again after an edit of its header (CRC32 at 28, computed with
// those four bytes zero).
void Reseal(Bytes& file) {
    std::memset(&file[28], 0, 4);
    const uint32_t crc =
        static_cast<uint32_t>(crc32(0L, file.data(), static_cast<uInt>(file.size())));
    for (int i = 0; i < 4; ++i) file[28 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

}  // namespace

TEST(MorvathLibraryTest, LooksInTheProgramsLibFolderUnlessMorvathLibIsSet) {
    const char* old = std::getenv("MORVATH_LIB");
    // Copied because the pointer from getenv need not stay valid once the variable is changed
    // below.
    const std::string saved = old ? old : "";
    unsetenv("MORVATH_LIB");
    const std::filesystem::path path = MorvathLibrary::Path();
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    // Two parents up from the program file: /a/bin/test looks in /a/lib.
    EXPECT_EQ(path, exe.parent_path().parent_path() / "lib" / "libmorvathDX.so");
    EXPECT_TRUE(std::filesystem::exists(path));
    setenv("MORVATH_LIB", "/elsewhere/libmorvathDX.so", 1);
    EXPECT_EQ(MorvathLibrary::Path(), "/elsewhere/libmorvathDX.so");
    setenv("MORVATH_LIB", "", 1);
    EXPECT_EQ(std::filesystem::path(MorvathLibrary::Path()), path) << "empty means not set";
    // The caller's setting goes back before the library is used, so Available sees the real
    // location and later tests in this process are not affected; a variable that was unset is
    // removed, not left empty.
    if (old)
        setenv("MORVATH_LIB", saved.c_str(), 1);
    else
        unsetenv("MORVATH_LIB");
    EXPECT_TRUE(MorvathLibrary::Available());
    EXPECT_EQ(MorvathLibrary::Symbol("NoSuchEntryPoint"), nullptr);
}

TEST_F(BridgeTest, FramesChangeWithEachPlayersInput) {
    // Every run below starts from this state, so a difference in the result can come only from the
    // pads.
    const Bytes start = State();
    auto runWith = [&](Pad p1, Pad p2) {
        EXPECT_TRUE(emu->SetGameState(start, false));
        for (int i = 0; i < 30; ++i) Frame({p1, p2});
        // GetFrameBuffer returns a reference to a buffer that the next run overwrites; make_pair
        // stores a copy, so the three results stay apart.
        return std::make_pair(emu->GetFrameBuffer(),
                              std::make_pair(emu->GetValueAt(MORVATH_RAM_PLAYER1, true, false),
                                             emu->GetValueAt(MORVATH_RAM_PLAYER2, true, false)));
    };
    const auto idle = runWith({}, {});
    const auto right1 = runWith(Press({MORVATH_BTN_RIGHT}), {});
    const auto right2 = runWith({}, Press({MORVATH_BTN_RIGHT}));
    EXPECT_NE(mvtest::Hash(idle.first), mvtest::Hash(right1.first));
    EXPECT_NE(mvtest::Hash(idle.first), mvtest::Hash(right2.first));
    EXPECT_GT(right1.second.first, idle.second.first) << "player 1 moved right";
    EXPECT_EQ(right1.second.second, idle.second.second);
    EXPECT_GT(right2.second.second, idle.second.second) << "player 2 moved right";

    // The online path: each player's array on its own; a short array is refused, the pad kept.
    EXPECT_TRUE(emu->SetGameState(start, false));
    const Pad right = Press({MORVATH_BTN_RIGHT});
    emu->UpdateInputP1(right);
    emu->UpdateInputP2(right);
    // Zeros, and too few of them. Had they been taken, the held direction would have been lost;
    // ending at the same places as in the single runs shows that the earlier pads stayed in force.
    const Bytes tooShort(5, 0);
    emu->UpdateInputP1(tooShort);
    emu->UpdateInputP2(tooShort);
    for (int i = 0; i < 30; ++i) {
        emu->UpdateSinglePlayer();
        emu->Render();
    }
    EXPECT_EQ(emu->GetValueAt(MORVATH_RAM_PLAYER1, true, false), right1.second.first);
    EXPECT_EQ(emu->GetValueAt(MORVATH_RAM_PLAYER2, true, false), right2.second.second);
}

TEST_F(BridgeTest, AStateRoundTripPlainOrCompressedReproducesTheNextFrames) {
    Run(40);
    const Bytes plain = State();
    const auto packed = emu->GetGameState(true);
    ASSERT_EQ(plain.size(), 140620u);
    ASSERT_TRUE(packed.has_value());
    EXPECT_GE(packed->size(), 1u);
    EXPECT_LE(packed->size(), 140620u);
    // The reference run. Each replay below feeds the same 60 scripted inputs from step 40, so a
    // difference would point to the restored state.
    const auto expected = Run(60, 40);

    EXPECT_TRUE(emu->SetGameState(plain, false));
    EXPECT_EQ(Run(60, 40), expected);
    EXPECT_TRUE(emu->SetGameState(*packed, true));
    EXPECT_EQ(Run(60, 40), expected);

    // The compressed form is a plain LZ4 block both ways, as the match server keeps it.
    Bytes decoded(140620);
    // The return value is the number of bytes written, or negative on an error, so equality proves
    // that a whole state came out.
    ASSERT_EQ(LZ4_decompress_safe(reinterpret_cast<const char*>(packed->data()),
                                  reinterpret_cast<char*>(decoded.data()),
                                  static_cast<int>(packed->size()), 140620),
              140620);
    EXPECT_EQ(decoded, plain);
    // LZ4_compressBound gives the worst-case size, so compression cannot run out of room; the
    // buffer is then cut to the n bytes that form the block.
    Bytes theirs(static_cast<size_t>(LZ4_compressBound(140620)));
    const int n = LZ4_compress_default(reinterpret_cast<const char*>(plain.data()),
                                       reinterpret_cast<char*>(theirs.data()), 140620,
                                       static_cast<int>(theirs.size()));
    theirs.resize(static_cast<size_t>(n));
    EXPECT_TRUE(emu->SetGameState(theirs, true));
    EXPECT_EQ(Run(60, 40), expected);
}

TEST_F(BridgeTest, StatesThatAreNotExactlyOneMachineStateAreRefusedAndLogged) {
    Run(20);
    const Bytes plain = State();
    const Bytes packed = *emu->GetGameState(true);
    auto compress = [](const Bytes& in) {
        Bytes out(static_cast<size_t>(LZ4_compressBound(static_cast<int>(in.size()))));
        const int n = LZ4_compress_default(
            reinterpret_cast<const char*>(in.data()), reinterpret_cast<char*>(out.data()),
            static_cast<int>(in.size()), static_cast<int>(out.size()));
        out.resize(static_cast<size_t>(n));
        return out;
    };
    Bytes longer = plain;
    longer.resize(plain.size() + 100, 7);
    Bytes flipped = packed;
    flipped[flipped.size() / 2] ^= 0x5A;
    // In an LZ4 block the high half of the first byte is a literal length, so changing it shifts
    // how everything after it is read; the flip in the middle damages the data as well.
    flipped[0] ^= 0xF0;
    struct Case {
        const char* name;
        Bytes bytes;
        bool compressed;
    };
    // Input is accepted when it decodes, if compressed, and comes to exactly 140620 bytes. The
    // lengths 140619 and 140621 test that limit from both sides.
    const std::vector<Case> cases = {
        {"empty block", {}, true},
        {"garbage", Bytes(3000, 0xAB), true},
        {"block of a shorter state", compress(Bytes(plain.begin(), plain.begin() + 140619)), true},
        {"block of a longer state", compress(longer), true},
        {"truncated block", Bytes(packed.begin(), packed.begin() + packed.size() / 2), true},
        {"damaged block", flipped, true},
        {"plain state one byte short", Bytes(plain.begin(), plain.end() - 1), false},
        {"plain state one byte long", Bytes(longer.begin(), longer.begin() + 140621), false},
        {"plain empty", {}, false},
    };
    // A different machine state to refuse over, so that any write would show.
    Run(5, 20);
    const Bytes before = State();
    ASSERT_NE(before, plain);
    for (const auto& c : cases) {
        // A new capture for each case, so a message logged for an earlier one cannot satisfy the
        // check.
        vh::test::LogCapture log;
        EXPECT_FALSE(emu->SetGameState(c.bytes, c.compressed)) << c.name;
        // A refusal must come before the machine is written; a partial write would show here as a
        // changed state.
        EXPECT_EQ(State(), before) << c.name;
        EXPECT_TRUE(log.Contains("SetGameState")) << c.name;
    }
}

TEST_F(BridgeTest, AStateFileMovesBetweenTwoCoreInstancesBothWays) {
    auto peer = mvtest::Secondary(data_->path());
    ASSERT_TRUE(peer);
    peer->InitMorvath();
    ASSERT_TRUE(peer->Start(rom));
    // Counterpart of the fixture's Run for the peer: scripted input first, then one step, then the
    // hash of the frame. The argument from is the position in the script, so both sides can be
    // given the same inputs.
    auto peerRun = [&](int n, int from) {
        std::vector<uint64_t> frames;
        for (int i = 0; i < n; ++i) {
            const auto pads = Script(from + i);
            peer->Input(pads.first, pads.second);
            peer->UpdateSinglePlayMorvath();
            frames.push_back(mvtest::Hash(peer->GetFrame()));
        }
        return frames;
    };

    Run(50);
    ASSERT_TRUE(emu->SaveGame(Path("ours.sav")));
    ASSERT_EQ(peer->LoadGameMorvath(Path("ours.sav").c_str(), 0), 1);
    // Our session goes on from the moment of its save and the peer from the file; both take script
    // steps 50 to 109.
    EXPECT_EQ(peerRun(60, 50), Run(60, 50));

    peerRun(33, 500);  // the peer goes its own way and saves there
    ASSERT_EQ(peer->SaveGameMorvath(Path("theirs.sav").c_str()), 1);
    const auto theirNext = peerRun(60, 1000);
    {
        vh::test::LogCapture log;
        EXPECT_TRUE(emu->LoadGame(Path("theirs.sav"), 0));
        EXPECT_TRUE(log.Contains("LoadGame = " + Path("theirs.sav") + " - crc = 0"));
    }
    EXPECT_EQ(Run(60, 1000), theirNext);
    peer->ShutDownMorvath();
}

TEST_F(BridgeTest, CorruptShortWrongVersionAndForeignFilesAreRefusedWithTheGameUnchanged) {
    // Backup RAM on disk older than the running game's, so that reading it back would show.
    emu->EmulatorSetBramSavePath(Path("1Bram.sav"));
    emu->WriteValueAt(MORVATH_RAM_HISCORE, 0x500, false);
    Frame({});
    emu->OnPause();
    emu->OnResume();
    // The pause above put the earlier score on disk, and this one is in the running game only. A
    // refused load that still read backup RAM back would therefore change the state compared
    // below.
    emu->WriteValueAt(MORVATH_RAM_HISCORE, 0x900, false);
    Run(10);
    ASSERT_TRUE(emu->SaveGame(Path("good.sav")));
    const Bytes good = ReadFile(Path("good.sav"));
    ASSERT_GT(good.size(), 32u);

    auto peer = mvtest::Secondary(data_->path());
    ASSERT_TRUE(peer);
    peer->InitMorvath();
    // Another ROM, so title2.sav is a whole file saved by the core itself, but for a different
    // game.
    ASSERT_TRUE(peer->Start(mvtest::RomBytes("ROMS/R_2EN")));
    ASSERT_EQ(peer->SaveGameMorvath(Path("title2.sav").c_str()), 1);
    peer->ShutDownMorvath();

    Bytes corrupt = good;
    // One bit, not resealed: the checksum in the header no longer fits.
    corrupt[good.size() - 10] ^= 0x01;
    Bytes wrongVersion = good;
    wrongVersion[4] = 2;
    // Resealed so that the checksum fits and the version byte is what is left to refuse.
    Reseal(wrongVersion);
    Bytes wrongSize = good;  // a whole, sealed file whose state is not 140,620 bytes
    // The size is little-endian, so clearing its low byte turns 0x2254C (140620) into 0x22500
    // (140544).
    wrongSize[12] = 0x00;
    Reseal(wrongSize);
    ASSERT_EQ(Rd32(good, 12), 140620u);
    WriteFile(Path("corrupt.sav"), corrupt);
    WriteFile(Path("short.sav"), Bytes(good.begin(), good.begin() + good.size() / 2));
    WriteFile(Path("header.sav"), Bytes(good.begin(), good.begin() + 20));
    WriteFile(Path("empty.sav"), {});
    WriteFile(Path("version.sav"), wrongVersion);
    WriteFile(Path("size.sav"), wrongSize);

    // The game moves on from good.sav, so that a load wrongly carried out would show.
    Run(10, 100);
    const Bytes before = State();
    for (const char* name : {"corrupt.sav", "short.sav", "header.sav", "empty.sav", "version.sav",
                             "size.sav", "title2.sav", "missing.sav"}) {
        EXPECT_FALSE(emu->LoadGame(Path(name), 0)) << name;
        EXPECT_EQ(State(), before) << name;
    }
    EXPECT_TRUE(emu->LoadGame(Path("good.sav"), 0)) << "the untouched file still loads";
}

TEST_F(BridgeTest, StartLoadAndPauseReadAndWriteBackupRamInThatOrder) {
    const std::string bram = Path("1Bram.sav");
    emu->EmulatorSetBramSavePath(bram);
    ASSERT_TRUE(emu->SaveGame(Path("fresh.sav")));  // high score 0 in the state file

    // OnPause: the core pauses, then backup RAM goes to its file.
    emu->WriteValueAt(MORVATH_RAM_HISCORE, 0x4321, false);
    Frame({});
    ASSERT_FALSE(std::filesystem::exists(bram));
    emu->OnPause();
    ASSERT_TRUE(std::filesystem::exists(bram));
    const uint32_t frameAtPause =
        static_cast<uint32_t>(emu->GetValueAt(MORVATH_RAM_FRAME, false, false));
    emu->UpdateSinglePlayer();
    EXPECT_EQ(static_cast<uint32_t>(emu->GetValueAt(MORVATH_RAM_FRAME, false, false)), frameAtPause)
        << "paused";
    emu->OnResume();

    // LoadGame: the state file (high score 0), then backup RAM from the file (4321).
    ASSERT_TRUE(emu->LoadGame(Path("fresh.sav"), 0));
    Frame({});
    // The state file alone would leave 0, so 4321 shows that backup RAM was read, and read last.
    // The score is held as 0x4321, and the last argument makes the read turn those hex digits into
    // decimal.
    EXPECT_EQ(emu->GetValueAt(MORVATH_RAM_HISCORE, false, true), 4321);

    // StartGame: a new session starts the ROM, then reads backup RAM.
    emu->Destroyed();
    emu = std::make_unique<TolvoMarquel>();
    emu->Init();
    emu->EmulatorSetBramSavePath(bram);
    ASSERT_TRUE(emu->StartGame(rom, static_cast<int>(rom.size())));
    Frame({});
    EXPECT_EQ(emu->GetValueAt(MORVATH_RAM_HISCORE, false, true), 4321);

    // A ROM that the core refuses, or a count beyond the image, leaves the game running.
    const Bytes before = State();
    Bytes notARom(4096, 0x42);
    EXPECT_FALSE(emu->StartGame(notARom, static_cast<int>(notARom.size())));
    // One more than the image holds; a count taken at its word would read past the end of rom.
    EXPECT_FALSE(emu->StartGame(rom, static_cast<int>(rom.size()) + 1));
    EXPECT_FALSE(emu->StartGame(rom, 0));
    EXPECT_EQ(State(), before);
}

TEST_F(BridgeTest, RenderCopiesIntoTheReusedBufferAndShowsTheFrameUpright) {
    EXPECT_EQ(emu->GetCurrentTexture(), emu->curTexture);
    auto& tex = *emu->curTexture;
    EXPECT_EQ(tex.width(), 320);
    EXPECT_EQ(tex.height(), 240);
    EXPECT_EQ(tex.format(), engine::TextureFormat::RGB24);
    EXPECT_EQ(tex.mipmapCount(), 1);
    const uint8_t* buffer = emu->GetFrameBuffer().data();
    const uint8_t* pixels = tex.GetRawTextureData().data();
    const uint64_t revision = tex.revision();
    Run(30);
    EXPECT_EQ(emu->GetFrameBuffer().data(), buffer) << "one buffer for every frame";
    EXPECT_EQ(emu->GetFrameBuffer().size(), 230400u);
    EXPECT_EQ(tex.GetRawTextureData().data(), pixels) << "uploaded in place";
    EXPECT_EQ(tex.revision(), revision + 30) << "applied once a frame";

    const Bytes frame = mvtest::Primary().GetFrame();
    EXPECT_EQ(emu->GetFrameBuffer(), frame) << "the core's frame, unchanged";
    EXPECT_EQ(tex.GetRawTextureData(), frame) << "uploaded unchanged";
    // Upright: the HUD's "1P" at the picture's top left is at the texture's top (its rows run
    // bottom-up, y = 239 the top line), not at its bottom.
    const engine::Color32 white(255, 255, 255);
    int atTop = 0, atBottom = 0;
    const auto one = mvtest::GlyphStrokes(1, 0, mvtest::kGlyphOne);
    for (auto [x, y] : one) {
        // Glyph rows count down from the picture's top and texture rows count up from the bottom,
        // so picture row 0 is texture row 239. Each match adds 1.
        atTop += tex.GetPixel32(x, 239 - y) == white;
        atBottom += tex.GetPixel32(x, y) == white;
    }
    EXPECT_EQ(atTop, static_cast<int>(one.size()));
    // Fewer than all is enough: single bottom pixels may be white by chance, but the whole glyph
    // must not be there.
    EXPECT_LT(atBottom, static_cast<int>(one.size()));
}

TEST_F(BridgeTest, TheFrameBufferIsTheScreenTexturesOwnPixels) {
    Run(5);
    EXPECT_EQ(emu->GetFrameBuffer().data(), emu->curTexture->GetRawTextureData().data())
        << "the core writes its frame into the texture: one copy";
    // A texture that is not the screen's shape is left alone.
    auto screen = emu->curTexture;
    emu->curTexture = engine::Texture2D::Create(16, 16, engine::TextureFormat::RGB24);
    const uint64_t revision = emu->curTexture->revision();
    emu->Render();
    EXPECT_EQ(emu->curTexture->revision(), revision);
    EXPECT_FALSE(emu->RenderFrameRewindBuffer());
    emu->curTexture = screen;
}

TEST_F(BridgeTest, RewindPlaysTheLastFramesBackNewestFirstThenEndsWithFalse) {
    Run(10);
    emu->SetupGameReWind(1);
    emu->Render();
    const Bytes atSetup = State();
    // The picture at setup counts as the first entry, so with the 20 frames below there are 21 to
    // play back.
    std::vector<Bytes> shown = {emu->GetFrameBuffer()};
    for (int i = 0; i < 20; ++i) {
        Frame(Script(200 + i));
        shown.push_back(emu->GetFrameBuffer());
    }
    auto& tex = *emu->curTexture;
    // Walks from the newest to the oldest. The printed number is the index in shown: 21 - 0 - 1 =
    // 20 for the first pass, 0 for the last.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        ASSERT_TRUE(emu->RenderFrameRewindBuffer()) << "frame " << (shown.rend() - it - 1);
        EXPECT_EQ(emu->GetFrameBuffer(), *it);
        EXPECT_EQ(tex.GetRawTextureData(), *it);
    }
    const Bytes lastShown = tex.GetRawTextureData();
    const uint64_t revision = tex.revision();
    EXPECT_FALSE(emu->RenderFrameRewindBuffer());
    EXPECT_EQ(tex.revision(), revision) << "the last picture stays";
    EXPECT_EQ(tex.GetRawTextureData(), lastShown);
    EXPECT_EQ(emu->GetFrameBuffer(), shown.front());

    // The game goes on from the state the playback reached.
    emu->LoadGameReWindState();
    // The oldest frame played back is the one from setup, so the game must resume in exactly that
    // state.
    EXPECT_EQ(State(), atSetup);
}

TEST_F(BridgeTest, RomAndRamForwardsKeepTheirWidthsAndEncodings) {
    for (uint32_t a = 0; a < 16; ++a) EXPECT_EQ(emu->GetRomAt(a), rom[a]);
    emu->WriteRomAt(9, static_cast<uint8_t>(rom[9] ^ 0xFF));
    EXPECT_EQ(emu->GetRomAt(9), rom[9] ^ 0xFF);
    // Just the low byte, 0xFF, is stored, and it reads back as 255 rather than a sign-extended -1.
    emu->WriteByteAt(0x2000, 0x1FF);
    EXPECT_EQ(emu->GetByteAt(0x2000), 255) << "a byte widens to 0..255";
    emu->WriteValueAt(0x2010, 0x00123456, false);
    // The last argument reads the hex digits as decimal, so 0x00123456 becomes 123456; the middle
    // one limits the read to the low 16 bits, 0x3456.
    EXPECT_EQ(emu->GetValueAt(0x2010, false, true), 123456);
    EXPECT_EQ(emu->GetValueAt(0x2010, true, false), 0x3456);
    // With true, only the low half is written: 9999 replaces 3456 and the FFFF is dropped, so the
    // upper 0012 stays.
    emu->WriteValueAt(0x2010, 0xFFFF9999, true);
    EXPECT_EQ(emu->GetValueAt(0x2010, false, false), 0x00129999);
}

namespace {
// An emulator that implements only what it must.
class BareEmulator : public Emulator {
public:
    void Init() override {}
    bool StartGame(const std::vector<uint8_t>&, int) override { return false; }
    void Update() override {}
    void Render() override {}
    void Destroyed() override {}
    void OnPause() override {}
    void OnResume() override {}
    void OnEnterBackGround() override {}
    void OnEnterForeGround() override {}
    void UpdateSoundContext(bool) override {}
    void EnableSound(bool) override {}
    bool SaveGame(const std::string&) override { return false; }
    bool LoadGame(const std::string&, int) override { return false; }
    std::optional<std::vector<uint8_t>> GetGameState(bool) override { return std::nullopt; }
    bool SetGameState(const std::vector<uint8_t>&, bool) override { return false; }
    using Emulator::UpdateInput;
    void UpdateInput(const uint8_t*, const uint8_t*) override {}
    int GetValueAt(uint32_t, bool, bool) override { return 0; }
    int GetByteAt(uint32_t) override { return 0; }
    const std::vector<uint8_t>& GetFrameBuffer() override { return frame; }
    std::vector<uint8_t> frame;
};
}  // namespace

TEST(EmulatorTest, OptionalOperationsDefaultToNothingAndFeaturesAreOptIn) {
    BareEmulator bare;
    // Called through the base, so the operations BareEmulator does not override run Emulator's own
    // versions. A zero, a null or simply no effect is the expected outcome.
    Emulator& e = bare;
    EXPECT_EQ(e.GetRomAt(0x1234), 0);
    e.UpdateInMicro(100);
    e.UpdateInputP1(Bytes(13, 1));
    e.UpdateInputP2(Bytes(13, 1));
    e.WriteRomAt(1, 2);
    e.WriteByteAt(1, 2);
    e.WriteValueAt(1, 2, true);
    e.UpdateSinglePlayer();
    e.RegisterDelegate();
    EXPECT_EQ(e.GetCurrentTexture(), nullptr);
    // Features are found by dynamic_cast, which gives null when the object's class does not
    // implement the interface; callers have to test for that.
    EXPECT_EQ(dynamic_cast<IReWindFeature*>(&e), nullptr);
    EXPECT_EQ(dynamic_cast<ILocalMultiplayerFeature*>(&e), nullptr);
    EXPECT_EQ(dynamic_cast<ISixButtonControll*>(&e), nullptr);

    TolvoMarquel tolvo;
    Emulator& t = tolvo;
    EXPECT_NE(dynamic_cast<IReWindFeature*>(&t), nullptr);
    EXPECT_NE(dynamic_cast<ILocalMultiplayerFeature*>(&t), nullptr);
    EXPECT_NE(dynamic_cast<ISixButtonControll*>(&t), nullptr);
    t.Render();  // before Init: nothing to copy into, nothing happens
    EXPECT_FALSE(tolvo.RenderFrameRewindBuffer());
}
