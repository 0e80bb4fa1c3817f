/*
 * Turns styled text runs into glyph bitmaps placed at whole screen pixels inside a box. LayoutText
 * decodes the runs into one flat list of items with sizes and advances, cuts that list into lines,
 * drops lines that do not fit when asked to, and then places what remains by alignment. Lines are
 * index ranges into the item list, so a line may mix runs, and kerning is written back into the
 * items before the lines are measured. The result holds glyph pointers obtained from the given
 * Fonts.
 */
#include "engine/gfx/render/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Invalid input never fails: each bad step yields U+FFFD and moves on by one byte, so decoding
// picks up again at the next valid lead byte. The bytes E2 82 AC build up 0x2, 0x82, then 0x20AC.
std::vector<char32_t> DecodeUtf8(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Catches stray continuation bytes, which get length 0, and sequences cut off by the end
        // of the text, before any byte past the end is read.
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest code point each length may encode. C0 80 decodes to 0, below 0x80 for two
        // bytes, so it is refused and each byte gives its own U+FFFD.
        static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

namespace {

struct Item {
    char32_t cp = 0;
    int run = 0;
    int style = 0;
    int size = 0;
    const GlyphBitmap* glyph = nullptr;
    float advance = 0;  // to the next item, kerning with it included
};

// A half-open range of items. The newline or space a line was broken at belongs to neither
// neighbour.
struct Line {
    size_t begin = 0, end = 0;
    float width = 0;
    float ascender = 0;
    float height = 0;
};

int StyleOf(const TextRun& r) {
    return (r.bold ? 1 : 0) | (r.italic ? 2 : 0);
}

}  // namespace

TextLayoutResult LayoutText(const std::vector<TextRun>& runs, const TextBox& box, Fonts& fonts) {
    TextLayoutResult result;
    if (runs.empty() || !fonts.available() || !(box.scale > 0)) return result;

    std::vector<Item> items;
    for (size_t r = 0; r < runs.size(); ++r) {
        int size = static_cast<int>(std::lround(runs[r].size * box.scale));
        size = std::clamp(size, 0, Fonts::kMaxPixelSize);
        int style = StyleOf(runs[r]);
        for (char32_t cp : DecodeUtf8(runs[r].text)) {
            // Dropping carriage returns makes CR LF count as a single line break.
            if (cp == '\r') continue;
            Item it{cp, static_cast<int>(r), style, size, nullptr, 0};
            // Text whose size rounds to 0 still adds items, without glyph or advance, so its
            // newlines and spaces keep their effect.
            if (cp != '\n' && size > 0) {
                if (cp == '\t') {
                    // A tab is a space four times as wide. It has no glyph to draw, but lines can
                    // break at it.
                    if (const GlyphBitmap* sp = fonts.Glyph(style, size, ' '))
                        it.advance = sp->advance * 4;
                    it.cp = ' ';
                } else if (cp >= 0x20) {
                    it.glyph = fonts.Glyph(style, size, cp);
                    if (it.glyph) it.advance = it.glyph->advance;
                } else {
                    continue;
                }
            }
            items.push_back(it);
        }
    }

    auto metricsOf = [&](const Item& it) { return fonts.Metrics(it.style, it.size); };
    const int baseSize = std::clamp(static_cast<int>(std::lround(runs[0].size * box.scale)), 0,
                                    Fonts::kMaxPixelSize);
    const FontMetrics baseMetrics = fonts.Metrics(StyleOf(runs[0]), baseSize);

    std::vector<Line> lines;
    auto finish = [&](size_t begin, size_t end) {
        Line l{begin, end, 0, 0, 0};
        // Trailing spaces are left out of the width so that they do not shift centred or
        // right-aligned lines; they still count towards the line's height.
        size_t last = end;
        while (last > begin && items[last - 1].cp == ' ') --last;
        for (size_t i = begin; i < end; ++i) {
            if (i < last) l.width += items[i].advance;
            FontMetrics m = metricsOf(items[i]);
            l.ascender = std::max(l.ascender, m.ascender);
            l.height = std::max(l.height, m.lineHeight);
        }
        // An empty line has no items to measure, so it takes the first run's metrics and keeps its
        // height.
        if (begin == end || l.height == 0) {
            l.ascender = std::max(l.ascender, baseMetrics.ascender);
            l.height = std::max(l.height, baseMetrics.lineHeight);
        }
        lines.push_back(l);
    };

    // The small slack stops rounding errors from wrapping a line that exactly fits.
    const float limit = box.rect.width + 0.01f;
    size_t start = 0;
    float x = 0;
    size_t lastSpace = SIZE_MAX;
    for (size_t i = 0; i < items.size(); ++i) {
        Item& it = items[i];
        if (it.cp == '\n') {
            finish(start, i);
            start = i + 1;
            x = 0;
            lastSpace = SIZE_MAX;
            continue;
        }
        float kern = 0;
        if (i > start) {
            const Item& prev = items[i - 1];
            if (prev.glyph && it.glyph && prev.style == it.style && prev.size == it.size)
                kern = fonts.Kerning(it.style, it.size, prev.glyph->index, it.glyph->index);
        }
        // A space never starts a new line and may hang over the edge. Requiring i > start leaves
        // at least one item on each wrapped line, even in a box narrower than a glyph.
        if (box.wrap && i > start && it.cp != ' ' && x + it.advance + kern > limit) {
            // Breaks at the last space, or in mid-word if there is none. With advances of 10 and a
            // width of 50, "abc defg" overflows at e: the line ends before the space, the next
            // starts at d, and x restarts at 10.
            if (lastSpace != SIZE_MAX && lastSpace >= start) {
                finish(start, lastSpace);
                start = lastSpace + 1;
            } else {
                finish(start, i);
                start = i;
            }
            // The pair is now split across two lines, so its kerning no longer applies.
            if (start == i) kern = 0;
            lastSpace = SIZE_MAX;
            x = 0;
            for (size_t k = start; k < i; ++k) x += items[k].advance;
        }
        if (kern != 0) {
            // Kerning moves this glyph: it belongs to the step from the one before.
            items[i - 1].advance += kern;
            x += kern;
        }
        if (it.cp == ' ') lastSpace = i;
        x += it.advance;
    }
    // Runs even when nothing is left, so text ending in a newline gets a final empty line and
    // empty text gets one line.
    finish(start, items.size());

    // Vertical fit and placement.
    size_t keep = lines.size();
    float total = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        float h = lines[i].height * box.lineSpacing;
        // The first line that does not fit is dropped with all that follow. With a height of 50
        // and lines of 20, the third would reach 60, so two are kept and total stays 40.
        if (box.truncate && total + h > box.rect.height + 0.5f) {
            keep = i;
            break;
        }
        total += h;
    }
    result.lines = static_cast<int>(keep);
    result.droppedLines = static_cast<int>(lines.size() - keep);
    // Relies on the alignment values running left, centre, right within top, middle, bottom: value
    // 5 is column 2 of row 1, middle right.
    const int col = static_cast<int>(box.alignment) % 3;
    const int row = static_cast<int>(box.alignment) / 3;
    // Finds the top edge of the text block, with y running up. A 40 high block centred in a box
    // from 0 to 100 starts at 70 and ends at 30.
    float top = row == 0   ? box.rect.yMax()
                : row == 1 ? box.rect.y + (box.rect.height + total) / 2
                           : box.rect.y + total;
    for (size_t li = 0; li < keep; ++li) {
        const Line& l = lines[li];
        int baseline = static_cast<int>(std::lround(top - l.ascender));
        top -= l.height * box.lineSpacing;
        float pen = col == 0   ? box.rect.x
                    : col == 1 ? box.rect.x + (box.rect.width - l.width) / 2
                               : box.rect.xMax() - l.width;
        for (size_t i = l.begin; i < l.end; ++i) {
            const Item& it = items[i];
            if (it.glyph && !it.glyph->coverage.empty()) {
                PlacedGlyph g;
                g.glyph = it.glyph;
                // Only the drawn position is rounded. The pen keeps its fraction, so rounding
                // errors do not add up along the line.
                g.x = static_cast<int>(std::lround(pen)) + it.glyph->left;
                // The bitmap's top counts rows above the baseline, so a glyph with top 1 has its
                // highest row at the baseline's own pixel row, hence the minus one.
                g.yTop = baseline + it.glyph->top - 1;
                g.color = runs[it.run].color;
                result.glyphs.push_back(g);
            }
            pen += it.advance;
        }
    }
    return result;
}

}  // namespace engine
