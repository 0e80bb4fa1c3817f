// Writes the three title ROMs of the console (R_1EN, R_2EN, R_3EN) into a folder, by default
// resources/ROMS of the source tree. Everything is drawn here from integer formulas, so the
// images are the same on every run.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/morvath/Rom.h"

namespace {

using morvath::BuildRom;
using Bytes = std::vector<uint8_t>;
using PixelFn = std::function<int(int x, int y)>;  // colour index 0-15

// Plain ints, so the differences taken in Palette can go negative when a channel falls from the
// first colour to the second.
struct Rgb {
    int r, g, b;
};

// Palette p runs from dark to light between two colours; colour 0 stays the darkest.
Bytes Palette(const Rgb (&ends)[4][2]) {
    // Four palettes of 16 colours at 3 bytes each make the 192 bytes of kPaletteSize.
    Bytes out;
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 16; ++i) {
            const Rgb& a = ends[p][0];
            const Rgb& b = ends[p][1];
            // Multiplying before dividing keeps the steps even and hits both ends exactly: from 20
            // to 170, i = 0 gives 20, i = 7 gives 20 + 1050 / 15 = 90, and i = 15 gives 170.
            out.push_back(static_cast<uint8_t>(a.r + (b.r - a.r) * i / 15));
            out.push_back(static_cast<uint8_t>(a.g + (b.g - a.g) * i / 15));
            out.push_back(static_cast<uint8_t>(a.b + (b.b - a.b) * i / 15));
        }
    return out;
}

// Appends w * h / 2 bytes, 32 for a tile and 128 for a sprite. The width has to be even, because
// each step asks f for two neighbouring pixels and packs the left one into the high nibble.
void PutPattern(Bytes& out, int w, int h, const PixelFn& f) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; x += 2) {
            const int l = f(x, y) & 15, r = f(x + 1, y) & 15;
            out.push_back(static_cast<uint8_t>((l << 4) | r));
        }
}

// A function's place in the list becomes its tile number, the one the map cells pass to Entry.
// Reordering a list therefore changes the picture.
Bytes Tiles(const std::vector<PixelFn>& tiles) {
    Bytes out;
    for (auto& t : tiles) PutPattern(out, 8, 8, t);
    return out;
}

int Abs(int v) {
    return v < 0 ? -v : v;
}

// Eight 16x16 shapes; shade(d, x, y) colours a set pixel at "distance" d from the centre.
Bytes Sprites(const std::function<int(int, int, int)>& shade) {
    // The shapes are stored in the order of s, 128 bytes each, 1024 in total as kSpritesSize
    // requires.
    Bytes out;
    for (int s = 0; s < 8; ++s) {
        PutPattern(out, 16, 16, [&](int x, int y) {
            // The centre of a 16-pixel grid lies between pixels 7 and 8. Doubling the coordinates
            // keeps it in integers and the shapes symmetric: x = 7 gives -1 and x = 8 gives 1.
            const int dx = 2 * x - 15, dy = 2 * y - 15;  // -15..15, odd
            const int r2 = dx * dx + dy * dy;
            const int d = Abs(dx) + Abs(dy);
            bool on = false;
            switch (s) {
                case 0:  // ball
                    // The outermost columns stay empty: at dx = 15 the smallest r2 is 225 + 1 =
                    // 226, just over the limit.
                    on = r2 <= 15 * 15;
                    break;
                case 1:  // block
                    on = Abs(dx) <= 12 && Abs(dy) <= 12;
                    break;
                case 2:  // diamond
                    on = d <= 15;
                    break;
                case 3:  // arrow
                    // Widens downwards: dy = -13 allows |dx| up to 1, two pixels, while dy = 15
                    // allows 15, the full row.
                    on = dy >= -13 && Abs(dx) <= (dy + 15) / 2;
                    break;
                case 4:  // cross
                    on = Abs(dx) <= 5 || Abs(dy) <= 5;
                    break;
                case 5:  // ring
                    on = r2 <= 15 * 15 && r2 >= 8 * 8;
                    break;
                case 6:  // saltire
                    on = Abs(Abs(dx) - Abs(dy)) <= 5 && r2 <= 15 * 15;
                    break;
                case 7:  // heart
                    // Two discs of radius 8 form the lobes, and the third term narrows below them
                    // to two pixels at dy = 13.
                    on = (dx + 7) * (dx + 7) + (dy + 5) * (dy + 5) <= 64 ||
                         (dx - 7) * (dx - 7) + (dy + 5) * (dy + 5) <= 64 ||
                         (dy >= -4 && Abs(dx) <= 15 - dy);
                    break;
            }
            // Folds any shade into 1 to 15, because a set pixel of colour 0 would be transparent.
            // The second modulo handles negative shades: -1 becomes 14 and then colour 15, while
            // 15 becomes 0 and then colour 1.
            return on ? 1 + ((shade(d, x, y) % 15) + 15) % 15 : 0;
        });
    }
    return out;
}

// The coin value is packed BCD, so 0x25 stands for 25 and not 37. Bytes from 6 on stay zero.
Bytes Params(int speed, int scroll, int coins, int stars, int tempo, int coinValue) {
    Bytes p(morvath::kParamsSize, 0);
    p[0] = static_cast<uint8_t>(speed);
    p[1] = static_cast<uint8_t>(scroll);
    p[2] = static_cast<uint8_t>(coins);
    p[3] = static_cast<uint8_t>(stars);
    p[4] = static_cast<uint8_t>(tempo);
    p[5] = static_cast<uint8_t>(coinValue);
    return p;
}

// Writes the low byte first: 523 is 0x020B and becomes 0B 02. ParseRom accepts 1 to 64 notes.
Bytes Melody(const std::vector<int>& notes) {
    Bytes m;
    for (int n : notes) {
        m.push_back(static_cast<uint8_t>(n));
        m.push_back(static_cast<uint8_t>(n >> 8));
    }
    return m;
}

// Background map from a function of the cell giving (tile, palette, flips).
Bytes Map(const std::function<int(int col, int row)>& cell) {
    // 32 rows of 64 cells at 2 bytes each give the 4096 bytes of kMapSize.
    Bytes m;
    for (int row = 0; row < 32; ++row)
        for (int col = 0; col < 64; ++col) {
            const int e = cell(col, row);
            m.push_back(static_cast<uint8_t>(e));
            m.push_back(static_cast<uint8_t>(e >> 8));
        }
    return m;
}

// Nothing is masked, so tile must stay below 512 and pal below 4 to keep out of the other fields.
// Entry(1, 1, true) gives 0x5001.
int Entry(int tile, int pal, bool hflip = false, bool vflip = false) {
    return tile | (pal << 12) | (hflip ? 0x4000 : 0) | (vflip ? 0x8000 : 0);
}

Bytes Rom(uint32_t number, const std::string& title, Bytes params, Bytes palette, Bytes tiles,
          Bytes map, Bytes sprites, Bytes melody) {
    return BuildRom(number, title, "EN",
                    {{morvath::kSecParams, params},
                     {morvath::kSecPalette, palette},
                     {morvath::kSecTiles, tiles},
                     {morvath::kSecMap, map},
                     {morvath::kSecSprites, sprites},
                     {morvath::kSecMelody, melody}});
}

// Title 1: daylight, clouds over brick walls and grass.
Bytes Title1() {
    const Rgb ends[4][2] = {{{20, 40, 90}, {170, 220, 255}},
                            {{10, 50, 10}, {150, 240, 120}},
                            {{80, 20, 10}, {255, 200, 120}},
                            {{60, 50, 0}, {255, 240, 80}}};
    // The brick tile shifts its upright joint from x = 0 in the upper half to x = 4 in the lower
    // one, which makes a running bond. The cloud's background, colour 10, matches the lower half
    // of the sky tile.
    auto tiles = Tiles({
        [](int, int y) { return 9 + y / 4; },                                               // sky
        [](int x, int y) { return (x - 4) * (x - 4) + (y - 5) * (y - 5) < 14 ? 15 : 10; },  // cloud
        [](int x, int y) { return (y % 4 == 3 || (x + (y / 4) * 4) % 8 == 0) ? 3 : 7; },    // brick
        [](int x, int y) { return y < 2 ? 12 : ((x * 3 + y) % 5 == 0 ? 6 : 9); },           // grass
    });
    // The first match wins, so the order counts: the pillars are tested with row >= 20 but end at
    // row 25, above the grass and the solid brick.
    auto map = Map([](int col, int row) {
        if (row >= 27) return Entry(2, 2);
        if (row == 26) return Entry(3, 1);
        if ((row == 6 || row == 7) && (col % 11) < 3) return Entry(1, 0);
        if (row == 14 && (col % 17) < 4) return Entry(1, 0);
        if (row >= 20 && (col % 13) < 2) return Entry(2, 2);
        return Entry(0, 0);
    });
    auto sprites = Sprites([](int d, int, int) { return 15 - d / 2; });
    return Rom(1, "DRAVIK", Params(2, 1, 3, 24, 10, 0x10), Palette(ends), tiles, map, sprites,
               Melody({523, 659, 784, 659, 587, 698, 880, 0, 523, 587, 659, 523}));
}

// Title 2: a red desert of dunes under a hazy sky.
Bytes Title2() {
    const Rgb ends[4][2] = {{{90, 20, 10}, {255, 190, 90}},
                            {{60, 30, 0}, {240, 160, 40}},
                            {{20, 20, 60}, {150, 190, 255}},
                            {{70, 0, 40}, {255, 120, 200}}};
    // Static, so the tile function below can read it without a capture.
    static const int wave[8] = {0, 1, 2, 2, 3, 2, 2, 1};
    auto tiles = Tiles({
        [](int x, int y) { return 6 + ((x + y) % 4 == 0 ? 2 : 0) + y / 3; },  // haze
        [](int x, int y) { return y >= 4 - wave[x] ? 12 - y : 5; },           // dune crest
        [](int x, int y) { return ((x * 5 + y * 3) % 7 == 0) ? 14 : 10; },    // sand
        [](int x, int y) {
            return (Abs(x - 3) < 2 || (y == 3 && x > 0 && x < 7)) ? 2 : 10;
        },  // cactus
    });
    auto map = Map([](int col, int row) {
        // Goes from row 18 down to 21 and back over 16 columns: column 0 gives 18, columns 7 and 8
        // give 21, column 15 gives 18. Four such waves fill the 64 columns, so the right edge
        // meets the left at the same height.
        const int crest = 18 + (col % 16 < 8 ? col % 8 : 7 - col % 8) / 2;
        if (row > crest) return Entry((col + row) % 9 == 0 ? 3 : 2, 1);
        // Mirroring the odd columns puts equal tile edges side by side, so the crest line has no
        // jumps between cells.
        if (row == crest) return Entry(1, 1, col % 2 == 1);
        return Entry(0, 0);
    });
    // Checks of 2 x 2 pixels, eight shades apart, with a step every four rows.
    auto sprites = Sprites([](int, int x, int y) { return 4 + ((x / 2 + y / 2) % 2) * 8 + y / 4; });
    return Rom(2, "DRAVIK II", Params(3, 2, 2, 40, 8, 0x25), Palette(ends), tiles, map, sprites,
               Melody({392, 0, 440, 466, 0, 392, 349, 330, 0, 294, 330, 349, 392, 0}));
}

// Title 3: night over a checkered plain of diamonds.
Bytes Title3() {
    const Rgb ends[4][2] = {{{10, 0, 30}, {170, 120, 255}},
                            {{0, 30, 40}, {100, 255, 240}},
                            {{40, 0, 40}, {255, 100, 255}},
                            {{40, 40, 0}, {255, 255, 160}}};
    auto tiles = Tiles({
        [](int, int) { return 1; },                                                       // night
        [](int x, int y) { return ((x / 4 + y / 4) % 2) ? 4 : 9; },                       // checker
        [](int x, int y) { return Abs(x - 3) + Abs(y - 3) <= 3 ? 14 - Abs(x - 3) : 3; },  // diamond
        [](int x, int y) { return (x == 3 && y == 3) || (x == 6 && y == 1) ? 15 : 1; },   // stars
    });
    auto map = Map([](int col, int row) {
        // Flipping the checker on odd rows puts equal halves against each other, so the checks of
        // neighbouring checker cells join into blocks 8 pixels tall.
        if (row >= 22) return (col + row) % 3 == 0 ? Entry(2, 1) : Entry(1, 1, false, row % 2);
        // Picks one cell in five on each row, moving one column to the right per row: column 0 on
        // row 0, column 1 on row 1.
        if ((col * 7 + row * 3) % 5 == 0) return Entry(3, 0);
        return Entry(0, 0);
    });
    auto sprites = Sprites([](int d, int x, int) { return (d + x) % 15; });
    return Rom(3, "DRAVIK III", Params(4, 3, 4, 64, 6, 0x50), Palette(ends), tiles, map, sprites,
               Melody({330, 392, 494, 392, 330, 0, 247, 294, 370, 294, 247, 0}));
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path(VH_ROM_DIR);
    std::error_code ec;
    // The error_code form does not throw. A folder that could not be made shows up below, when the
    // file in it fails to open.
    fs::create_directories(dir, ec);
    const std::pair<const char*, Bytes> roms[] = {
        {"R_1EN.mvr", Title1()}, {"R_2EN.mvr", Title2()}, {"R_3EN.mvr", Title3()}};
    for (auto& [name, bytes] : roms) {
        // Puts each image through the console's own checks before writing it. A failure ends the
        // run, and images written earlier stay in the folder.
        if (!morvath::ParseRom(bytes.data(), bytes.size())) {
            std::fprintf(stderr, "%s: not a valid image\n", name);
            return 1;
        }
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // A stream that failed to open stays failed through write(), so this one test covers both
        // cases.
        if (!out) {
            std::fprintf(stderr, "%s: cannot write\n", name);
            return 1;
        }
        std::printf("%s: %zu bytes\n", (dir / name).c_str(), bytes.size());
    }
    return 0;
}
