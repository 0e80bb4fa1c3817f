#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// One rendered glyph: 8-bit coverage, rows top-down, placed from the pen position on the
// baseline (left, top: offsets in pixels, y up).
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    float advance = 0;   // pixels
    uint32_t index = 0;  // the font's glyph index (for kerning)
    std::vector<uint8_t> coverage;
};

struct FontMetrics {
    float ascender = 0;   // pixels above the baseline
    float descender = 0;  // pixels below it (positive)
    float lineHeight = 0;
};

// The text face: DejaVu Sans (regular, bold, oblique, bold oblique), which covers the Latin,
// accented and Cyrillic letters of every language the app shows. The files are found at run
// time in the usual font folders; when none is there, a line is logged once and text is not
// drawn. Glyphs are rendered by FreeType once per style, pixel size and code point and kept
// (the cache is emptied when it grows past kCacheBytes, between frames). Main thread only.
class Fonts {
public:
    static constexpr size_t kCacheBytes = 32u << 20;
    static constexpr int kMaxPixelSize = 512;

    // Style bits: 1 bold, 2 italic.
    static Fonts& Instance();

    bool available();
    // The file used for a style ("" when none).
    std::string path(int style);
    // Null for sizes out of range or when no font is available.
    const GlyphBitmap* Glyph(int style, int pixelSize, char32_t codepoint);
    FontMetrics Metrics(int style, int pixelSize);
    // Horizontal kerning between two glyph indices, in pixels.
    float Kerning(int style, int pixelSize, uint32_t left, uint32_t right);

    size_t cachedGlyphs() const;
    size_t cachedBytes() const;
    // Empties the glyph cache when it is over its bound (the renderer calls it between frames).
    void Trim();

    // Folders searched for the font files, in order (tests point them elsewhere). Resets the
    // faces: they are looked up again on next use. Empty: the default folders.
    static void SetSearchFolders(std::vector<std::string> folders);
    static std::vector<std::string> DefaultSearchFolders();

    ~Fonts();

private:
    Fonts();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
