/*
 * Checks ROM images and builds them. ParseRom tests the header and checksum before it walks the
 * section table, and returns offsets into the caller's buffer rather than copies of the sections.
 * BuildRom lays out header, table and section bytes in one zeroed buffer, without checking them
 * against the format's limits. Both rely on RomCrc, which leaves the stored checksum out of its
 * own calculation.
 */
#include "platform/morvath/Rom.h"

#include <zlib.h>

#include <cstring>

#include "platform/morvath/Bytes.h"

namespace morvath {

uint32_t RomCrc(const uint8_t* data, size_t size) {
    static const uint8_t zeros[4] = {0, 0, 0, 0};
    uLong crc = crc32(0L, Z_NULL, 0);
    // An image under 20 bytes has no complete CRC field and is hashed as it is; this also keeps
    // the subtraction below from wrapping.
    if (size < kRomCrcOffset + 4) return static_cast<uint32_t>(crc32(crc, data, size));
    crc = crc32(crc, data, kRomCrcOffset);
    crc = crc32(crc, zeros, 4);
    crc = crc32(crc, data + kRomCrcOffset + 4, static_cast<uInt>(size - kRomCrcOffset - 4));
    return static_cast<uint32_t>(crc);
}

std::optional<RomLayout> ParseRom(const uint8_t* data, size_t size) {
    // The size test comes first because the fixed header reads below depend on it.
    if (!data || size < kRomHeaderSize || size > kRomMaxSize) return std::nullopt;
    if (std::memcmp(data, kRomMagic, sizeof kRomMagic) != 0) return std::nullopt;
    if (Rd16(data + 8) != kRomVersion) return std::nullopt;
    const size_t count = Rd16(data + 10);
    if (count < 1 || count > kRomMaxSections) return std::nullopt;
    if (Rd32(data + 12) != size) return std::nullopt;
    const uint32_t crc = Rd32(data + kRomCrcOffset);
    if (RomCrc(data, size) != crc) return std::nullopt;
    // A NUL within the field is what stops the std::string built from data + 24 before it runs
    // past the title.
    if (std::memchr(data + 24, 0, 24) == nullptr) return std::nullopt;
    const size_t tableEnd = kRomHeaderSize + count * kRomSectionEntrySize;
    if (tableEnd > size) return std::nullopt;

    RomLayout rom;
    rom.id = crc;
    rom.titleNumber = Rd32(data + 20);
    rom.title = reinterpret_cast<const char*>(data + 24);
    unsigned seen = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = data + kRomHeaderSize + i * kRomSectionEntrySize;
        const uint16_t kind = Rd16(e);
        // Held in 64 bits so that the sum cannot wrap: offset 0xFFFFFFF0 plus length 0x20 would be
        // 0x10 in 32 bits and pass the end check.
        const uint64_t off = Rd32(e + 4), len = Rd32(e + 8);
        // Rejecting other kinds here also keeps the shift by kind small, from 1 to 6.
        if (kind < kSecParams || kind > kSecMelody) return std::nullopt;
        if (seen & (1u << kind)) return std::nullopt;
        seen |= 1u << kind;
        if (off < tableEnd || off + len > size) return std::nullopt;
        const auto o = static_cast<uint32_t>(off);
        const auto l = static_cast<uint32_t>(len);
        switch (kind) {
            case kSecParams:
                if (l != kParamsSize) return std::nullopt;
                rom.params = o;
                break;
            case kSecPalette:
                if (l != kPaletteSize) return std::nullopt;
                rom.palette = o;
                break;
            case kSecTiles:
                if (l < 32 || l > kMaxTilesSize || l % 32 != 0) return std::nullopt;
                rom.tiles = o;
                rom.tilesSize = l;
                break;
            case kSecMap:
                if (l != kMapSize) return std::nullopt;
                rom.map = o;
                break;
            case kSecSprites:
                if (l != kSpritesSize) return std::nullopt;
                rom.sprites = o;
                break;
            case kSecMelody:
                if (l < 2 || l > kMaxMelodySize || l % 2 != 0) return std::nullopt;
                rom.melody = o;
                rom.melodySize = l;
                break;
        }
    }
    // The melody is left out because it is optional; without one, melodySize stays 0.
    const unsigned required = (1u << kSecParams) | (1u << kSecPalette) | (1u << kSecTiles) |
                              (1u << kSecMap) | (1u << kSecSprites);
    if ((seen & required) != required) return std::nullopt;
    return rom;
}

std::vector<uint8_t> BuildRom(
    uint32_t titleNumber, const std::string& title, const std::string& language,
    const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& sections) {
    size_t size = kRomHeaderSize + sections.size() * kRomSectionEntrySize;
    for (auto& s : sections) size += s.second.size();
    std::vector<uint8_t> img(size, 0);
    std::memcpy(img.data(), kRomMagic, sizeof kRomMagic);
    Wr16(&img[8], kRomVersion);
    Wr16(&img[10], static_cast<uint32_t>(sections.size()));
    Wr32(&img[12], static_cast<uint32_t>(size));
    Wr32(&img[20], titleNumber);
    // At most 23 bytes are copied, so the zeroed buffer supplies the NUL that ParseRom demands;
    // longer titles are cut. The language code keeps its NUL the same way.
    std::memcpy(&img[24], title.data(), std::min<size_t>(title.size(), 23));
    std::memcpy(&img[48], language.data(), std::min<size_t>(language.size(), 3));
    // Section bytes start right behind the table and follow each other without gaps. With six
    // sections the first one lies at 64 + 6 * 12 = 136.
    size_t off = kRomHeaderSize + sections.size() * kRomSectionEntrySize;
    for (size_t i = 0; i < sections.size(); ++i) {
        uint8_t* e = &img[kRomHeaderSize + i * kRomSectionEntrySize];
        Wr16(e, sections[i].first);
        Wr32(e + 4, static_cast<uint32_t>(off));
        Wr32(e + 8, static_cast<uint32_t>(sections[i].second.size()));
        std::memcpy(&img[off], sections[i].second.data(), sections[i].second.size());
        off += sections[i].second.size();
    }
    // Has to be the last write, since the checksum covers the header, the table and all section
    // bytes.
    Wr32(&img[kRomCrcOffset], RomCrc(img.data(), img.size()));
    return img;
}

}  // namespace morvath
