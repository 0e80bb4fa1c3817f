#pragma once

// ROM images of the console. The format (all numbers little-endian):
//
//   header, 64 bytes
//     0  char[8]  magic "MORVROM" followed by a NUL
//     8  u16      format version, 1
//    10  u16      number of sections, 1 to 16
//    12  u32      size of the whole image in bytes (at most 1 MiB)
//    16  u32      CRC32 (zlib) of the whole image, computed with these 4 bytes as zero;
//                 it is also the ROM id that save files and the local-network peer compare
//    20  u32      title number (1, 2, 3 ...)
//    24  char[24] title name, ASCII, NUL-padded, NUL within the 24 bytes
//    48  char[4]  language code, NUL-padded ("EN")
//    52  12       zero
//   section table, 12 bytes a section, right after the header
//     u16 kind, u16 zero, u32 offset from the start of the image, u32 length
//   sections (each kind at most once, each inside the image)
//     1 PARAMS  32 bytes, required: u8 player speed (1-8), u8 scroll speed (0-4), u8 coins
//               on screen (1-4), u8 stars (0-64), u8 frames a melody note (1-60), u8 coin
//               value (packed BCD), 26 zero
//     2 PALETTE 192 bytes, required: 64 colours R G B, four palettes of 16; colour 0 of a
//               palette is transparent for sprites
//     3 TILES   32 to 16384 bytes, a multiple of 32, required: 8x8 tiles, 4 bits a pixel,
//               rows top to bottom, two pixels a byte, the left one in the high nibble
//     4 MAP     4096 bytes, required: background of 64 x 32 u16 entries, row after row;
//               bits 0-8 tile, bits 12-13 palette, bit 14 horizontal flip, bit 15 vertical
//     5 SPRITES 1024 bytes, required: eight 16x16 sprite shapes, 4 bits a pixel as TILES
//     6 MELODY  2 to 128 bytes, even, optional: u16 note frequencies in Hz, 0 a rest
//
// The machine copies PALETTE, TILES, MAP and SPRITES into its video memory at reset; PARAMS and
// MELODY are read from the (patchable) image on every frame.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvath {

inline constexpr char kRomMagic[8] = {'M', 'O', 'R', 'V', 'R', 'O', 'M', 0};
inline constexpr uint16_t kRomVersion = 1;
inline constexpr size_t kRomHeaderSize = 64;
inline constexpr size_t kRomSectionEntrySize = 12;
inline constexpr size_t kRomMaxSections = 16;
inline constexpr size_t kRomMaxSize = 1 << 20;
inline constexpr size_t kRomCrcOffset = 16;

enum RomSection : uint16_t {
    kSecParams = 1,
    kSecPalette = 2,
    kSecTiles = 3,
    kSecMap = 4,
    kSecSprites = 5,
    kSecMelody = 6,
};

inline constexpr size_t kParamsSize = 32;
inline constexpr size_t kPaletteSize = 192;
inline constexpr size_t kMapSize = 4096;
inline constexpr size_t kSpritesSize = 1024;
inline constexpr size_t kMaxTilesSize = 16384;
inline constexpr size_t kMaxMelodySize = 128;

// Where the parts of a valid image are.
struct RomLayout {
    uint32_t id = 0;  // CRC32 of the image
    uint32_t titleNumber = 0;
    std::string title;
    uint32_t params = 0;
    uint32_t palette = 0;
    uint32_t tiles = 0, tilesSize = 0;
    uint32_t map = 0;
    uint32_t sprites = 0;
    uint32_t melody = 0, melodySize = 0;  // size 0: no melody
};

// Checks every rule above; nothing on any fault.
std::optional<RomLayout> ParseRom(const uint8_t* data, size_t size);

// CRC32 of an image with its CRC field taken as zero.
uint32_t RomCrc(const uint8_t* data, size_t size);

// Builds an image from its sections (kind, bytes); used by the ROM generator and tests.
std::vector<uint8_t> BuildRom(
    uint32_t titleNumber, const std::string& title, const std::string& language,
    const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& sections);

}  // namespace morvath
