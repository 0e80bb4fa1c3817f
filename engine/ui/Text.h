#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/UiTypes.h"

namespace engine {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

// A run of text with one style, as rich-text markup splits it.
struct TextRun {
    std::string text;
    Color color;
    int size = 14;
    bool bold = false;
    bool italic = false;
    bool operator==(const TextRun&) const = default;
};

// A label. The text is kept exactly as set, markup included; renderers split it with
// ParseRichText when richText is on.
class Text : public Graphic {
public:
    std::string text;
    std::string font;  // font name; empty for the default font
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    float lineSpacing = 1;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;

    // The text as styled runs (one run of the whole text when richText is off).
    std::vector<TextRun> Runs() const;
};

// Splits rich-text markup: <b>, <i>, <size=N>, <color=#RRGGBB[AA]> or <color=name>, each closed
// by its </...>. A tag that is not one of these, or a closing tag without its opening one,
// stays in the text as written; tags left open run to the end.
std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor, int baseSize,
                                   bool bold = false, bool italic = false);
// The text without the markup ParseRichText understands.
std::string StripRichText(std::string_view text);

// An outline drawn around the graphic on the same object.
class Outline : public Component {
public:
    Color effectColor{0, 0, 0, 0.5f};
    Vector2 effectDistance{1, -1};
    bool useGraphicAlpha = true;
};

}  // namespace engine
