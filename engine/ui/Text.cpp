/*
 * Splits text with inline b, i, size and color tags into runs of one style each. The parser walks
 * the text from start to end, gathering characters and keeping a stack of open tags; a run's style
 * is the base style with the stack applied from bottom to top. A tag that isn't recognised or has
 * a bad value stays in the output as text. Text::Runs passes in the component's own style, and
 * StripRichText joins the runs into plain text.
 */
#include "engine/ui/Text.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>

#include "common/Strings.h"

namespace engine {

namespace {

// Takes #rrggbb, #rrggbbaa or a listed colour name in any letter case, with or without double
// quotes; anything else gives nullopt, which leaves the tag as text.
std::optional<Color> ParseColor(std::string_view v) {
    if (!v.empty() && v.front() == '"' && v.size() >= 2 && v.back() == '"')
        v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        v.remove_prefix(1);
        if (v.size() != 6 && v.size() != 8) return std::nullopt;
        uint8_t b[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < v.size() / 2; ++i) {
            unsigned x = 0;
            auto r = std::from_chars(v.data() + i * 2, v.data() + i * 2 + 2, x, 16);
            // from_chars stops at a bad digit without an error if a good one came first, so the
            // end is checked too: "1g" reads as 1 but is refused.
            if (r.ec != std::errc() || r.ptr != v.data() + i * 2 + 2) return std::nullopt;
            b[i] = static_cast<uint8_t>(x);
        }
        return Color{b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f, b[3] / 255.0f};
    }
    struct Named {
        const char* name;
        uint32_t rgb;
    };
    static const Named kNames[] = {
        {"aqua", 0x00ffff},    {"black", 0x000000},     {"blue", 0x0000ff},
        {"brown", 0xa52a2a},   {"cyan", 0x00ffff},      {"darkblue", 0x0000a0},
        {"fuchsia", 0xff00ff}, {"green", 0x008000},     {"grey", 0x808080},
        {"gray", 0x808080},    {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
        {"magenta", 0xff00ff}, {"maroon", 0x800000},    {"navy", 0x000080},
        {"olive", 0x808000},   {"orange", 0xffa500},    {"purple", 0x800080},
        {"red", 0xff0000},     {"silver", 0xc0c0c0},    {"teal", 0x008080},
        {"white", 0xffffff},   {"yellow", 0xffff00},
    };
    const std::string lower = common::Lower(v);
    for (auto& n : kNames)
        if (lower == n.name)
            return Color{((n.rgb >> 16) & 0xff) / 255.0f, ((n.rgb >> 8) & 0xff) / 255.0f,
                         (n.rgb & 0xff) / 255.0f, 1};
    return std::nullopt;
}

// One open tag. Only the field that fits the kind is read: color for 'c', size for 's'.
struct Style {
    char kind;  // 'b', 'i', 's', 'c'
    Color color;
    int size;
};

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor, int baseSize, bool bold,
                                   bool italic) {
    std::vector<TextRun> runs;
    std::vector<Style> stack;
    std::string current;
    auto state = [&] {
        // Later entries override earlier ones, so the innermost size or color wins. Bold and
        // italic only add: no tag switches off a bold base.
        TextRun r{"", baseColor, baseSize, bold, italic};
        for (auto& s : stack) {
            if (s.kind == 'b') r.bold = true;
            if (s.kind == 'i') r.italic = true;
            if (s.kind == 's') r.size = s.size;
            if (s.kind == 'c') r.color = s.color;
        }
        return r;
    };
    // Must run before the stack changes, because state() reads the stack to style the text
    // gathered so far. Neighbours of equal style are joined, so an empty bold pair between two
    // letters leaves one run.
    auto flush = [&] {
        if (current.empty()) return;
        TextRun r = state();
        r.text = std::move(current);
        current.clear();
        if (!runs.empty() && runs.back().color == r.color && runs.back().size == r.size &&
            runs.back().bold == r.bold && runs.back().italic == r.italic)
            runs.back().text += r.text;
        else
            runs.push_back(std::move(r));
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t end = text.find('>', i + 1);
            if (end != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, end - i - 1);
                bool closing = !tag.empty() && tag[0] == '/';
                std::string_view body = closing ? tag.substr(1) : tag;
                std::string_view name = body.substr(0, body.find('='));
                std::string_view value = body.find('=') == std::string_view::npos
                                             ? std::string_view{}
                                             : body.substr(body.find('=') + 1);
                char kind = name == "b"       ? 'b'
                            : name == "i"     ? 'i'
                            : name == "size"  ? 's'
                            : name == "color" ? 'c'
                                              : 0;
                bool handled = false;
                if (kind && closing && value.empty()) {
                    // Closes the innermost open tag of that kind, even beneath others: with b then
                    // i open, /b leaves i in force. Without a match the closing tag stays as text.
                    for (size_t k = stack.size(); k-- > 0;)
                        if (stack[k].kind == kind) {
                            flush();
                            stack.erase(stack.begin() + static_cast<long>(k));
                            handled = true;
                            break;
                        }
                } else if (kind && !closing) {
                    Style s{kind, baseColor, baseSize};
                    if (kind == 'b' || kind == 'i') {
                        handled = value.empty();
                    } else if (kind == 's') {
                        int n = 0;
                        auto r = std::from_chars(value.data(), value.data() + value.size(), n);
                        // The whole value must be a number from 1 to 9999, so 12px and 0 are
                        // refused.
                        handled = r.ec == std::errc() && r.ptr == value.data() + value.size() &&
                                  n > 0 && n < 10000;
                        s.size = n;
                    } else if (auto c = ParseColor(value)) {
                        s.color = *c;
                        handled = true;
                    }
                    if (handled) {
                        flush();
                        stack.push_back(s);
                    }
                }
                if (handled) {
                    i = end + 1;
                    continue;
                }
            }
        }
        // An unhandled '<' is output alone and the scan goes on right after it, so a real tag that
        // ends at the same '>' is still found, as when "a < b" comes before an i tag.
        current += text[i];
        ++i;
    }
    flush();
    return runs;
}

// The base colour and size don't affect the characters, so any values would do here.
std::string StripRichText(std::string_view text) {
    std::string out;
    for (auto& r : ParseRichText(text, Color::white(), 14)) out += r.text;
    return out;
}

std::vector<TextRun> Text::Runs() const {
    bool b = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    bool it = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
    if (!richText) {
        // Agrees with the parser, which gives no runs for empty text.
        if (text.empty()) return {};
        return {TextRun{text, color, fontSize, b, it}};
    }
    return ParseRichText(text, color, fontSize, b, it);
}

}  // namespace engine
