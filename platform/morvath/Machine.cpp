/*
 * Simulates a small two-player game machine whose entire condition lives in one flat block of
 * bytes. ResetMachine fills that block from a ROM, StepMachine advances it by one frame from two
 * pad masks and writes the sound samples, and RenderFrame turns it into pixels without changing
 * it. The arithmetic is integer and the random seed sits in work RAM, so equal states fed equal
 * pads stay equal, which lockstep play depends on. Positions and indices read back from the block
 * are clamped, wrapped or clipped before they address memory, since a state can come from
 * elsewhere.
 */
#include "platform/morvath/Machine.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/morvath/Bytes.h"
#include "platform/morvath/morvath_api.h"

namespace morvath {

namespace {

// Buttons as bits of a pad mask.
enum : uint16_t {
    // Bit i matches byte i of the pad array that PadMask reads, so this order is part of the input
    // format.
    kA = 1 << 0,
    kB = 1 << 1,
    kC = 1 << 2,
    kX = 1 << 3,
    kY = 1 << 4,
    kZ = 1 << 5,
    kStart = 1 << 6,
    kMode = 1 << 7,
    kUp = 1 << 8,
    kDown = 1 << 9,
    kLeft = 1 << 10,
    kRight = 1 << 11,
    kRewind = 1 << 12,
};

// System registers (offsets into the state).
constexpr size_t kSysTag = 0, kSysRomId = 4, kSysScrollX = 8, kSysScrollY = 10;
constexpr size_t kSysPad = 16;  // u16 now p1, now p2, previous p1, previous p2

// Work RAM variables (RAM addresses).
constexpr uint32_t kRamFrame = 0x0000, kRamRng = 0x0004, kRamFlags = 0x0008, kRamBgVariant = 0x0009,
                   kRamTitleTimer = 0x000A, kRamScore1 = 0x0010, kRamScore2 = 0x0014,
                   kRamCoins = 0x0018, kRamHiScore = 0x001C, kRamPlayers = 0x0030,
                   kRamCoinObjs = 0x0050, kRamShots = 0x0070, kRamStars = 0x0100;
constexpr uint8_t kFlagPaused = 1, kFlagScrollOff = 2, kFlagRewind = 4;
constexpr uint8_t kPlBig = 1, kPlInvert = 2, kPlFaceLeft = 4;
// Records sit back to back: 4 coins of 8 bytes fill 0x50 to 0x70, where the 8 shots of 8 bytes
// begin, and 64 stars of 4 bytes fill 0x100 to 0x200. A larger coin count would run into the
// shots.
constexpr int kMaxCoins = 4, kMaxShots = 8, kMaxStars = 64;
static_assert(kRamFrame == MORVATH_RAM_FRAME && kRamScore1 == MORVATH_RAM_SCORE1 &&
              kRamScore2 == MORVATH_RAM_SCORE2 && kRamCoins == MORVATH_RAM_COINS &&
              kRamHiScore == MORVATH_RAM_HISCORE && kRamPlayers == MORVATH_RAM_PLAYER1 &&
              kRamPlayers + 16 == MORVATH_RAM_PLAYER2 && kRamSize == MORVATH_RAM_SIZE &&
              kStateSize == MORVATH_STATE_SIZE && kFrameSize == MORVATH_FRAME_SIZE);

// Video RAM areas.
constexpr size_t kVTiles = 0x0000, kVMap = 0x4000, kVSprites = 0x5000, kVText = 0x5400;
constexpr int kTextCols = 40, kTextRows = 30;

// Sound generator: four channels of 12 bytes, then the master switch.
constexpr size_t kChFreq = 0, kChVol = 2, kChDuty = 3, kChPhase = 4, kChDecay = 8;
constexpr size_t kChSize = 12, kPsgMaster = 48;
constexpr uint32_t kAudioRate = 48000;

constexpr uint32_t kBramMagic = 0x5348564Du;  // "MVHS"
constexpr uint32_t kStateTag = 0x3153564Du;   // "MVS1"

// Copying it copies just the pointer, so functions taking it by value still change the same state.
struct Ctx {
    uint8_t* st;
    uint8_t* ram() const { return st + kRamOff; }
    uint8_t* psg(int ch) const { return st + kPsgOff + ch * kChSize; }
};

// An xorshift step. Zero would map to itself for good, so it is replaced first. A call changes the
// seed in RAM, so adding, dropping or reordering one shifts the values drawn after it.
uint32_t NextRand(uint8_t* ram) {
    uint32_t x = Rd32(ram + kRamRng);
    if (x == 0) x = 0x6D2B79F5u;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    Wr32(ram + kRamRng, x);
    return x;
}

// Adds packed decimal digit by digit: 0x95 + 0x10 gives 5, then 9 + 1 = 10, which leaves 0 and
// carries, so the result is 0x105. Digits above 9 count as 9, and a sum past eight digits stays at
// 99999999.
uint32_t BcdAdd(uint32_t a, uint32_t b) {
    uint32_t r = 0, carry = 0;
    for (int i = 0; i < 8; ++i) {
        uint32_t da = std::min<uint32_t>((a >> (4 * i)) & 15, 9);
        uint32_t db = std::min<uint32_t>((b >> (4 * i)) & 15, 9);
        uint32_t d = da + db + carry;
        carry = d >= 10;
        if (carry) d -= 10;
        r |= d << (4 * i);
    }
    return carry ? 0x99999999u : r;
}

struct Params {
    int speed, scroll, coins, stars, tempo;
    uint32_t coinValue;
};

// ROM bytes are brought into usable ranges: tempo is at least 1 because StepSound divides by it,
// and coins and stars stay within their record arrays. coinValue is left as packed decimal, so
// 0x50 scores fifty.
Params ReadParams(const uint8_t* rom, const RomLayout& lay) {
    const uint8_t* p = rom + lay.params;
    Params r;
    r.speed = std::clamp<int>(p[0], 1, 8);
    r.scroll = std::min<int>(p[1], 4);
    r.coins = std::clamp<int>(p[2], 1, kMaxCoins);
    r.stars = std::min<int>(p[3], kMaxStars);
    r.tempo = std::clamp<int>(p[4], 1, 60);
    r.coinValue = p[5];
    return r;
}

void SpawnCoin(uint8_t* ram, int i) {
    uint8_t* c = ram + kRamCoinObjs + i * 8;
    // x ranges from 8 to kWidth - 17 and y from 24 to kHeight - 17, so an 8-pixel coin lies wholly
    // on screen and below the top text rows.
    Wr16(c, 8 + NextRand(ram) % (kWidth - 24));
    Wr16(c + 2, 24 + NextRand(ram) % (kHeight - 40));
    c[4] = 1;
}

// The phase is left alone, so setting a channel again in each frame does not break its wave. Decay
// is taken off the volume once a frame: volume 10 with decay 2 sounds for five frames, at 10, 8,
// 6, 4 and 2.
void Sound(uint8_t* ch, uint32_t freq, uint8_t vol, uint8_t duty, uint8_t decay) {
    Wr16(ch + kChFreq, freq);
    ch[kChVol] = vol;
    ch[kChDuty] = duty;
    ch[kChDecay] = decay;
}

// Hex digits of packed BCD as text.
void PutBcd(char* out, uint32_t v) {
    for (int i = 0; i < 8; ++i) {
        uint32_t d = (v >> (4 * (7 - i))) & 15;
        out[i] = static_cast<char>(d <= 9 ? '0' + d : '9');
    }
}

void PutText(uint8_t* text, int col, int row, const char* s) {
    for (; *s && col < kTextCols; ++s, ++col)
        if (col >= 0 && row >= 0 && row < kTextRows) text[row * kTextCols + col] = *s;
}

// One length serves as both width and height. Edges that merely touch do not count: a 16-pixel
// square at 0 misses one that starts at 16.
bool Overlap(int ax, int ay, int aw, int bx, int by, int bw) {
    return ax < bx + bw && bx < ax + aw && ay < by + bw && by < ay + aw;
}

void StepPlayer(Ctx c, int p, uint16_t now, uint16_t edge, const Params& prm) {
    uint8_t* ram = c.ram();
    uint8_t* pl = ram + kRamPlayers + p * 16;
    uint8_t flags = pl[6];
    if (now & kC)
        flags |= kPlBig;
    else
        flags &= ~kPlBig;
    const int size = (flags & kPlBig) ? 32 : 16;
    // The stored position is u16 and may be out of range; as int it can drop below zero during the
    // move and is clamped before it is stored.
    int x = std::min<int>(Rd16(pl), kWidth - 16);
    int y = std::clamp<int>(Rd16(pl + 2), 16, kHeight - 16);
    if (now & kUp) y -= prm.speed;
    if (now & kDown) y += prm.speed;
    if (now & kLeft) {
        x -= prm.speed;
        flags |= kPlFaceLeft;
    }
    if (now & kRight) {
        x += prm.speed;
        flags &= ~kPlFaceLeft;
    }
    // A player that grows keeps its top left corner, so near the right or bottom edge this also
    // pushes it back inside. The lower bound of 16 for y keeps the two top text rows clear.
    x = std::clamp(x, 0, kWidth - size);
    y = std::clamp(y, 16, kHeight - size);
    if (edge & kA) pl[4] = (pl[4] + 1) & 7;
    if (edge & kB) pl[5] = (pl[5] + 1) & 3;
    if (edge & kY) flags ^= kPlInvert;
    if (edge & kX) {
        // Takes the first free slot; with all eight in flight the press does nothing and makes no
        // sound.
        for (int i = 0; i < kMaxShots; ++i) {
            uint8_t* s = ram + kRamShots + i * 8;
            if (s[4]) continue;
            const bool left = flags & kPlFaceLeft;
            // The shot starts at the edge the player faces: at x 80 with size 16 it starts at 95
            // to the right, or at 80 to the left.
            Wr16(s, left ? x : x + size - 1);
            Wr16(s + 2, y + size / 2);
            s[4] = 1;
            s[5] = left ? 1 : 0;
            s[6] = static_cast<uint8_t>(p);
            Sound(c.psg(3), 880, 10, 2, 2);
            break;
        }
    }
    Wr16(pl, x);
    Wr16(pl + 2, y);
    pl[6] = flags;
}

void Score(Ctx c, int p, const Params& prm) {
    uint8_t* ram = c.ram();
    const uint32_t at = p == 0 ? kRamScore1 : kRamScore2;
    Wr32(ram + at, BcdAdd(Rd32(ram + at), prm.coinValue));
    Wr16(ram + kRamCoins, Rd16(ram + kRamCoins) + 1);
    Sound(c.psg(1), 1318, 12, 4, 1);
}

void StepObjects(Ctx c, const Params& prm, bool rewind) {
    uint8_t* ram = c.ram();
    for (int i = 0; i < kMaxCoins; ++i) {
        uint8_t* co = ram + kRamCoinObjs + i * 8;
        if (i >= prm.coins) {
            co[4] = 0;
            continue;
        }
        if (!co[4]) SpawnCoin(ram, i);
        co[5]++;
        const int cx = Rd16(co) % kWidth, cy = Rd16(co + 2) % kHeight;
        // Player 1 is tested first and the break ends the search, so a coin both players touch
        // scores once, for player 1.
        for (int p = 0; p < 2; ++p) {
            const uint8_t* pl = ram + kRamPlayers + p * 16;
            const int size = (pl[6] & kPlBig) ? 32 : 16;
            if (Overlap(Rd16(pl), Rd16(pl + 2), size, cx, cy, 8)) {
                Score(c, p, prm);
                SpawnCoin(ram, i);
                break;
            }
        }
    }
    for (int i = 0; i < kMaxShots; ++i) {
        uint8_t* s = ram + kRamShots + i * 8;
        if (!s[4]) continue;
        // Signed, so a shot at 2 moving left reaches -2 and is removed instead of wrapping to
        // 65534.
        const int x = static_cast<int>(Rd16(s)) + (s[5] ? -4 : 4);
        if (x < 0 || x >= kWidth) {
            s[4] = 0;
            continue;
        }
        Wr16(s, x);
        const int y = Rd16(s + 2) % kHeight;
        for (int j = 0; j < prm.coins; ++j) {
            uint8_t* co = ram + kRamCoinObjs + j * 8;
            const int cx = Rd16(co) % kWidth, cy = Rd16(co + 2) % kHeight;
            // A shot is drawn two pixels high, so one at cy - 1 still touches the coin with its
            // second row. Steps of 4 cannot jump over a width of 8.
            if (co[4] && x >= cx && x < cx + 8 && y >= cy - 1 && y < cy + 8) {
                Score(c, s[6] & 1, prm);
                SpawnCoin(ram, j);
                s[4] = 0;
                break;
            }
        }
    }
    for (int i = 0; i < kMaxStars; ++i) {
        uint8_t* s = ram + kRamStars + i * 4;
        if (i >= prm.stars) {
            s[3] = 0;
            continue;
        }
        const int speed = std::clamp<int>(s[3], 1, 3);
        int x = Rd16(s) % kWidth;
        // kWidth is added first because % of a negative number would stay negative.
        x = rewind ? (x + speed) % kWidth : (x + kWidth - speed) % kWidth;
        Wr16(s, x);
        s[3] = static_cast<uint8_t>(speed);
    }
}

void StepSound(Ctx c, const uint8_t* rom, const RomLayout& lay, const Params& prm, uint16_t pad1,
               bool paused, int16_t* pcm) {
    uint8_t* ram = c.ram();
    const uint32_t frame = Rd32(ram + kRamFrame);
    // Channel 0 plays the title's melody, channel 2 follows player 1 while it moves.
    if (lay.melodySize >= 2) {
        const uint32_t n = lay.melodySize / 2;
        // A note lasts tempo frames and the tune repeats: with tempo 8 and 16 notes, frame 130
        // gives 130 / 8 = 16, and 16 % 16 = 0, the first note again. A note of 0 is a rest.
        const uint32_t note = Rd16(rom + lay.melody + 2 * ((frame / prm.tempo) % n));
        Sound(c.psg(0), note, note ? 4 : 0, 4, 0);
    }
    if (pad1 & (kUp | kDown | kLeft | kRight)) {
        const int y = Rd16(ram + kRamPlayers + 2) % kHeight;
        Sound(c.psg(2), 220 + (kHeight - y) * 2, 3, 2, 0);
    } else {
        c.psg(2)[kChVol] = 0;
    }
    // A pause silences the mix alone; the phases, the decay and the frame counter that drives the
    // melody keep running.
    c.st[kPsgOff + kPsgMaster] = paused ? 0 : 1;
    const bool on = c.st[kPsgOff + kPsgMaster] != 0;

    int32_t acc[kSamplesPerFrame] = {};
    for (int ch = 0; ch < 4; ++ch) {
        uint8_t* g = c.psg(ch);
        const uint32_t freq = std::min<uint32_t>(Rd16(g + kChFreq), 12000);
        const int vol = g[kChVol] & 15;
        const uint32_t duty = std::clamp<uint32_t>(g[kChDuty], 1, 7);
        // One wave cycle is 48000 phase units, so adding freq once a sample yields freq cycles a
        // second. With freq capped at 12000, a single subtraction brings the phase back in range.
        // Duty counts eighths: 4 puts the switch at 24000, a square wave.
        uint32_t phase = Rd32(g + kChPhase) % kAudioRate;
        const uint32_t high = kAudioRate * duty / 8;
        for (int i = 0; i < kSamplesPerFrame; ++i) {
            phase += freq;
            if (phase >= kAudioRate) phase -= kAudioRate;
            if (on && vol && freq) acc[i] += phase < high ? vol * 500 : -vol * 500;
        }
        Wr32(g + kChPhase, phase);
        const int decay = g[kChDecay];
        if (decay) g[kChVol] = static_cast<uint8_t>(std::max(0, vol - decay));
    }
    for (int i = 0; i < kSamplesPerFrame; ++i)
        pcm[i] = static_cast<int16_t>(std::clamp<int32_t>(acc[i], -32767, 32767));
}

void WriteHud(Ctx c, const RomLayout& lay, uint8_t flags) {
    uint8_t* ram = c.ram();
    uint8_t* text = c.st + kVramOff + kVText;
    std::memset(text, 0, kTextCols * kTextRows);
    char line[41] = "1P 00000000  HI 00000000  2P 00000000";
    PutBcd(line + 3, Rd32(ram + kRamScore1));
    PutBcd(line + 16, Rd32(ram + kRamHiScore));
    PutBcd(line + 29, Rd32(ram + kRamScore2));
    PutText(text, 1, 0, line);
    const uint16_t timer = Rd16(ram + kRamTitleTimer);
    if (timer) {
        // Longer titles are cut at 40 columns; a 10-letter title starts at column 15.
        const int len = static_cast<int>(std::min<size_t>(lay.title.size(), kTextCols));
        PutText(text, (kTextCols - len) / 2, 4, lay.title.c_str());
    }
    const uint32_t frame = Rd32(ram + kRamFrame);
    // Bit 4 of the frame counter flips every 16 frames, which makes the word blink; that works
    // because the counter runs during a pause.
    if ((flags & kFlagPaused) && ((frame >> 4) & 1) == 0) PutText(text, 17, 14, "PAUSED");
    if ((flags & kFlagRewind) && !(flags & kFlagPaused)) PutText(text, 36, 1, "<<");
    if (flags & kFlagScrollOff) PutText(text, 15, 29, "SCROLL OFF");
}

}  // namespace

uint16_t PadMask(const uint8_t* pad) {
    uint16_t m = 0;
    if (!pad) return 0;
    for (int i = 0; i < kPadSize; ++i)
        if (pad[i]) m |= static_cast<uint16_t>(1u << i);
    return m;
}

void ResetMachine(uint8_t* st, const uint8_t* rom, const RomLayout& lay) {
    // Backup RAM is cleared too, so a saved one has to be loaded after this call; the next
    // StepMachine then takes its high score.
    std::memset(st, 0, kStateSize);
    Wr32(st + kSysTag, kStateTag);
    Wr32(st + kSysRomId, lay.id);
    uint8_t* vram = st + kVramOff;
    std::memcpy(vram + kVTiles, rom + lay.tiles, lay.tilesSize);
    std::memcpy(vram + kVMap, rom + lay.map, kMapSize);
    std::memcpy(vram + kVSprites, rom + lay.sprites, kSpritesSize);
    std::memcpy(st + kCramOff, rom + lay.palette, kPaletteSize);
    Wr32(st + kBramOff, kBramMagic);

    Ctx c{st};
    uint8_t* ram = c.ram();
    // The low bit keeps the seed from being zero, and the same ROM starts with the same sequence.
    Wr32(ram + kRamRng, lay.id | 1u);
    Wr16(ram + kRamTitleTimer, 180);
    const Params prm = ReadParams(rom, lay);
    for (int p = 0; p < 2; ++p) {
        uint8_t* pl = ram + kRamPlayers + p * 16;
        Wr16(pl, p == 0 ? 80 : 224);
        Wr16(pl + 2, 120);
        pl[4] = static_cast<uint8_t>(p);
        pl[5] = static_cast<uint8_t>(1 + p);
        pl[6] = p == 1 ? kPlFaceLeft : 0;
    }
    for (int i = 0; i < prm.coins; ++i) SpawnCoin(ram, i);
    for (int i = 0; i < prm.stars; ++i) {
        uint8_t* s = ram + kRamStars + i * 4;
        Wr16(s, NextRand(ram) % kWidth);
        s[2] = static_cast<uint8_t>(16 + NextRand(ram) % (kHeight - 16));
        s[3] = static_cast<uint8_t>(1 + NextRand(ram) % 3);
    }
    WriteHud(c, lay, 0);
}

// Input comes first, then players, objects and scrolling, then the high score, sound and text, so
// what happens in a frame is scored, heard and shown in that frame. A pause skips the middle part
// only.
void StepMachine(uint8_t* st, const uint8_t* rom, const RomLayout& lay, uint16_t pad1,
                 uint16_t pad2, int16_t* pcm) {
    Ctx c{st};
    uint8_t* ram = c.ram();
    uint8_t* sys = st + kSysOff;
    const Params prm = ReadParams(rom, lay);
    pad1 &= 0x1FFF;
    pad2 &= 0x1FFF;
    const uint16_t prev1 = Rd16(sys + kSysPad + 4), prev2 = Rd16(sys + kSysPad + 6);
    // Bits set now and clear in the previous frame, so a held button acts once: 0x0041 after
    // 0x0001 leaves 0x0040. The pads are stored even during a pause, so holding a button through
    // it makes no new press.
    const uint16_t edge1 = pad1 & ~prev1, edge2 = pad2 & ~prev2;
    Wr16(sys + kSysPad, pad1);
    Wr16(sys + kSysPad + 2, pad2);
    Wr16(sys + kSysPad + 4, pad1);
    Wr16(sys + kSysPad + 6, pad2);

    uint8_t flags = ram[kRamFlags] & 7;
    if ((edge1 | edge2) & kStart) flags ^= kFlagPaused;
    if (!(flags & kFlagPaused)) {
        if ((edge1 | edge2) & kMode) flags ^= kFlagScrollOff;
        if ((pad1 | pad2) & kRewind)
            flags |= kFlagRewind;
        else
            flags &= ~kFlagRewind;
        if ((edge1 | edge2) & kZ) ram[kRamBgVariant] = (ram[kRamBgVariant] + 1) & 3;
        StepPlayer(c, 0, pad1, edge1, prm);
        StepPlayer(c, 1, pad2, edge2, prm);
        StepObjects(c, prm, flags & kFlagRewind);
        if (!(flags & kFlagScrollOff)) {
            const int dir = (flags & kFlagRewind) ? -1 : 1;
            // Adding 512 keeps the sum positive when rewinding: from 1 with scroll 2 it is 1 + 512
            // - 2 = 511, the far end of the map.
            Wr16(sys + kSysScrollX, (Rd16(sys + kSysScrollX) + 512 + dir * prm.scroll) & 511);
        }
        const uint16_t timer = Rd16(ram + kRamTitleTimer);
        if (timer) Wr16(ram + kRamTitleTimer, timer - 1);
    }
    ram[kRamFlags] = flags;

    // The high score lives in backup RAM; a loaded backup RAM raises the shown one.
    uint8_t* bram = st + kBramOff;
    uint32_t hi = Rd32(ram + kRamHiScore);
    if (Rd32(bram) == kBramMagic) hi = std::max(hi, Rd32(bram + 4));
    // Packed decimal with digits 0 to 9 sorts like the plain numbers, so max works on it directly.
    hi = std::max({hi, Rd32(ram + kRamScore1), Rd32(ram + kRamScore2)});
    Wr32(ram + kRamHiScore, hi);
    Wr32(bram, kBramMagic);
    Wr32(bram + 4, hi);

    StepSound(c, rom, lay, prm, pad1, flags & kFlagPaused, pcm);
    Wr32(ram + kRamFrame, Rd32(ram + kRamFrame) + 1);
    WriteHud(c, lay, flags);
}

// ----------------------------------------------------------------------------------------------
// Picture

namespace {

// The console's built-in 5x7 font, one string a row, '#' set.
struct Glyph {
    char ch;
    const char* rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"###  ", "#  # ", "#   #", "#   #", "#   #", "#  # ", "###  "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'<', {"   # ", "  #  ", " #   ", "#    ", " #   ", "  #  ", "   # "}},
    {'>', {" #   ", "  #  ", "   # ", "    #", "   # ", "  #  ", " #   "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
};

// Rows of each character code as 5-bit masks (bit 4 the leftmost column).
struct Font {
    std::array<std::array<uint8_t, 7>, 128> rows{};
    // A row "#   #" becomes 10001 in binary, 17. Codes without a glyph stay zero and draw as
    // blanks, and the 128 entries match the 7-bit mask in DrawText.
    Font() {
        for (const Glyph& g : kGlyphs)
            for (int r = 0; r < 7; ++r) {
                uint8_t m = 0;
                for (int x = 0; x < 5; ++x)
                    if (g.rows[r][x] == '#') m |= static_cast<uint8_t>(1 << (4 - x));
                rows[static_cast<unsigned char>(g.ch)][r] = m;
            }
        // Lower case reads as upper case.
        for (int ch = 'a'; ch <= 'z'; ++ch) rows[ch] = rows[ch - 'a' + 'A'];
    }
};
const Font& TheFont() {
    static const Font f;
    return f;
}

// Drawing works in picture coordinates (y = 0 the top line); the stored rows run bottom-up, so
// that the frame goes into the screen texture (lower-left origin) as one block.
uint8_t* RowOf(uint8_t* rgb, int y) {
    return rgb + static_cast<size_t>(kHeight - 1 - y) * kWidth * 3;
}

struct Canvas {
    uint8_t* rgb;
    void Put(int x, int y, const uint8_t* c) const {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
        uint8_t* p = RowOf(rgb, y) + static_cast<size_t>(x) * 3;
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
    }
};

void DrawBackground(const uint8_t* st, uint8_t* rgb) {
    const uint8_t* vram = st + kVramOff;
    const uint8_t* cram = st + kCramOff;
    const uint8_t* ram = st + kRamOff;
    const int variant = ram[kRamBgVariant] & 3;
    const int sx = Rd16(st + kSysScrollX) & 511;
    const int sy = Rd16(st + kSysScrollY) & 255;
    for (int y = 0; y < kHeight; ++y) {
        const int my = (y + sy) & 255;
        // The map is 64 by 32 entries of two bytes, 512 by 256 pixels, and wraps in both
        // directions. In an entry bits 0 to 8 pick the tile, 12 and 13 the palette, 14 mirrors it
        // left to right and 15 top to bottom.
        const uint8_t* mapRow = vram + kVMap + (my >> 3) * 64 * 2;
        uint8_t* out = RowOf(rgb, y);
        int x = 0;
        while (x < kWidth) {
            const int mx = (x + sx) & 511;
            const uint16_t entry = Rd16(mapRow + (mx >> 3) * 2);
            const int tile = entry & 511;
            const int pal = (((entry >> 12) & 3) + variant) & 3;
            const int py = (entry & 0x8000) ? 7 - (my & 7) : (my & 7);
            const uint8_t* row = vram + kVTiles + tile * 32 + py * 4;
            const bool hflip = entry & 0x4000;
            for (int fx = mx & 7; fx < 8 && x < kWidth; ++fx, ++x) {
                const int px = hflip ? 7 - fx : fx;
                const uint8_t b = row[px >> 1];
                // Two pixels share a byte, the left one in the high half. Colour 0 is drawn as
                // well, so the background covers the whole previous picture.
                const int ci = (px & 1) ? (b & 15) : (b >> 4);
                const uint8_t* col = cram + (pal * 16 + ci) * 3;
                out[0] = col[0];
                out[1] = col[1];
                out[2] = col[2];
                out += 3;
            }
        }
    }
}

void DrawSprite(const Canvas& cv, const uint8_t* st, int p) {
    const uint8_t* ram = st + kRamOff;
    const uint8_t* pl = ram + kRamPlayers + p * 16;
    const int x0 = Rd16(pl) % kWidth, y0 = Rd16(pl + 2) % kHeight;
    const uint8_t* pattern = st + kVramOff + kVSprites + (pl[4] & 7) * 128;
    const uint8_t* cram = st + kCramOff + (pl[5] & 3) * 16 * 3;
    const int scale = (pl[6] & kPlBig) ? 2 : 1;
    const bool invert = pl[6] & kPlInvert, left = pl[6] & kPlFaceLeft;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int px = left ? 15 - x : x;
            const uint8_t b = pattern[y * 8 + (px >> 1)];
            int ci = (px & 1) ? (b & 15) : (b >> 4);
            // Colour 0 is transparent. It is skipped before the inversion, which maps 1 to 15 and
            // 15 to 1, so the outline stays the same.
            if (ci == 0) continue;
            if (invert) ci = 16 - ci;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    cv.Put(x0 + x * scale + dx, y0 + y * scale + dy, cram + ci * 3);
        }
}

void DrawText(const Canvas& cv, const uint8_t* st) {
    static const uint8_t white[3] = {255, 255, 255}, shadow[3] = {0, 0, 0};
    const uint8_t* text = st + kVramOff + kVText;
    const Font& f = TheFont();
    for (int row = 0; row < kTextRows; ++row)
        for (int col = 0; col < kTextCols; ++col) {
            const uint8_t ch = text[row * kTextCols + col] & 127;
            if (ch == 0 || ch == ' ') continue;
            for (int r = 0; r < 7; ++r) {
                const uint8_t m = f.rows[ch][r];
                for (int x = 0; x < 5; ++x)
                    if (m & (1 << (4 - x))) {
                        // Rows and columns are drawn in rising order, so a shadow that falls on
                        // another pixel of the letter is painted over when that pixel's turn
                        // comes.
                        cv.Put(col * 8 + 2 + x, row * 8 + 1 + r, shadow);
                        cv.Put(col * 8 + 1 + x, row * 8 + r, white);
                    }
            }
        }
}

}  // namespace

void RenderFrame(const uint8_t* st, uint8_t* rgb) {
    const Canvas cv{rgb};
    const uint8_t* ram = st + kRamOff;
    const uint8_t* cram = st + kCramOff;
    DrawBackground(st, rgb);

    for (int i = 0; i < kMaxStars; ++i) {
        const uint8_t* s = ram + kRamStars + i * 4;
        if (s[3]) cv.Put(Rd16(s) % kWidth, s[2] % kHeight, cram + 15 * 3);
    }
    for (int i = 0; i < kMaxCoins; ++i) {
        const uint8_t* co = ram + kRamCoinObjs + i * 8;
        if (!co[4]) continue;
        const int cx = Rd16(co) % kWidth, cy = Rd16(co + 2) % kHeight;
        // Bit 3 of the coin's counter swaps between two colours of palette 3 every 8 unpaused
        // frames.
        const uint8_t* col = cram + (3 * 16 + ((co[5] >> 3) & 1 ? 14 : 15)) * 3;
        for (int y = 0; y < 8; ++y) {
            // Gives a diamond: half runs 0, 1, 2, 3, 3, 2, 1, 0, so the rows are 2, 4, 6, 8, 8, 6,
            // 4 and 2 pixels wide.
            const int half = y < 4 ? y : 7 - y;
            for (int x = 3 - half; x <= 4 + half; ++x) cv.Put(cx + x, cy + y, col);
        }
    }
    for (int i = 0; i < kMaxShots; ++i) {
        const uint8_t* s = ram + kRamShots + i * 8;
        if (!s[4]) continue;
        const uint8_t* col = cram + ((1 + (s[6] & 1)) * 16 + 15) * 3;
        for (int x = 0; x < 6; ++x) {
            cv.Put(Rd16(s) + (s[5] ? -x : x), Rd16(s + 2), col);
            cv.Put(Rd16(s) + (s[5] ? -x : x), Rd16(s + 2) + 1, col);
        }
    }
    // Player 2 goes first, so player 1 is on top where they meet.
    DrawSprite(cv, st, 1);
    DrawSprite(cv, st, 0);
    // Dims the picture to a quarter, 255 becoming 63, before the text is drawn, so the text keeps
    // full brightness.
    if (ram[kRamFlags] & kFlagPaused)
        for (size_t i = 0; i < kFrameSize; ++i) rgb[i] = static_cast<uint8_t>(rgb[i] >> 2);
    DrawText(cv, st);
}

}  // namespace morvath
