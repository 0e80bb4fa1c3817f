#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/gfx/render/Fonts.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"

namespace engine {

struct PlacedGlyph {
    const GlyphBitmap* glyph = nullptr;
    int x = 0;     // screen pixel of the bitmap's left column
    int yTop = 0;  // screen pixel of its top row (y up)
    Color color;
};

struct TextBox {
    Rect rect;        // screen pixels
    float scale = 1;  // screen pixels per text unit (font sizes are in text units)
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool truncate = true;
    float lineSpacing = 1;
};

struct TextLayoutResult {
    std::vector<PlacedGlyph> glyphs;
    int lines = 0;         // lines laid out (after truncation)
    int droppedLines = 0;  // lines that did not fit
};

// Breaks styled runs into lines (at "\n", and at spaces, or inside a word that is wider than
// the box, when wrapping) and places them by the anchor: lines that do not fit the box's
// height are dropped when truncating.
TextLayoutResult LayoutText(const std::vector<TextRun>& runs, const TextBox& box,
                            Fonts& fonts = Fonts::Instance());

// UTF-8 to code points; malformed bytes become U+FFFD.
std::vector<char32_t> DecodeUtf8(std::string_view text);

}  // namespace engine
