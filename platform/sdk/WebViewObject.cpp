/*
 * Turns an address into a page and draws it with immediate-mode GUI calls. LoadURL records the
 * address in the history and, like GoBack and GoForward, hands it to Navigate, which resets the
 * state and then either fills page_ and sets loading_ or ends in Fail. Update advances the
 * progress frame by frame and reports the address through onLoaded_ at 100, while OnGUI draws what
 * page_ holds without waiting for that. Files are reduced to text by ParseHtml, a single forward
 * scan that builds no tree. Init has to come before LoadURL, which does nothing without it.
 */
#include "platform/sdk/WebViewObject.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/net/Url.h"

namespace platform::sdk {

namespace {

namespace fs = std::filesystem;

// Works byte by byte, so the result has the same length as the input and an offset found in it
// also holds in the original; ParseHtml relies on this.
std::string Lower(std::string s) {
    // The cast matters: std::tolower is undefined for a negative char, which a UTF-8 byte can be.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool StartsWithNoCase(const std::string& s, std::string_view prefix) {
    return s.size() >= prefix.size() && Lower(s.substr(0, prefix.size())) == prefix;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    // Zero, surrogates and values past the Unicode range become U+FFFD, so the output stays valid
    // UTF-8. As an example of the split below, 0x2014 takes the three-byte form and gives E2 80
    // 94.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// An entity that is not recognised yields just its '&', and the scan goes on with the next
// character, so the rest appears as typed. "nbsp" becomes an ordinary blank, which Collapse then
// merges with its neighbours.
std::string DecodeEntities(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const size_t semi = s.find(';', i);
        // A ';' further than 10 characters away is taken as unrelated to this '&'. The longest
        // code point in hexadecimal, "&#x10FFFF;", has its ';' at distance 9 and still fits.
        if (semi == std::string_view::npos || semi - i > 10) {
            out += '&';
            continue;
        }
        std::string name(s.substr(i + 1, semi - i - 1));
        uint32_t cp = 0;
        if (name == "amp")
            cp = '&';
        else if (name == "lt")
            cp = '<';
        else if (name == "gt")
            cp = '>';
        else if (name == "quot")
            cp = '"';
        else if (name == "apos")
            cp = '\'';
        else if (name == "nbsp")
            cp = ' ';
        else if (name == "copy")
            cp = 0xA9;
        else if (name == "mdash")
            cp = 0x2014;
        else if (name == "ndash")
            cp = 0x2013;
        else if (name.size() > 1 && name[0] == '#') {
            // "#8212" is read as decimal from offset 1 and "#x2014" as hexadecimal from offset 2;
            // both give 0x2014.
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const char* first = name.data() + (hex ? 2 : 1);
            const char* last = name.data() + name.size();
            auto [ptr, err] = std::from_chars(first, last, cp, hex ? 16 : 10);
            // The digits must fill the whole name, which rejects "#12z" and a bare "#x". A number
            // that fits 32 bits but is no code point gets through and is replaced in AppendUtf8.
            if (err != std::errc() || ptr != last || first == last || cp == 0) {
                out += '&';
                continue;
            }
        } else {
            out += '&';
            continue;
        }
        AppendUtf8(out, cp);
        // The loop's ++i then steps past the ';'. Decoded text is not scanned again, so "&amp;lt;"
        // comes out as "&lt;" and not as "<".
        i = semi;
    }
    return out;
}

// Whitespace runs to one blank, trimmed.
std::string Collapse(std::string_view s) {
    std::string out;
    bool blank = false;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            // A blank is only remembered here and written before the next visible character. That
            // drops trailing whitespace, and the test for an empty `out` drops leading whitespace:
            // " a \n b " gives "a b".
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// Expects a lower-case name. Tags not listed, such as "span" or "a", do not end a paragraph, so
// text runs on through them.
bool IsBlockTag(const std::string& tag) {
    static const char* kBlocks[] = {"p",       "div",     "h1",     "h2",     "h3",         "h4",
                                    "h5",      "h6",      "li",     "ul",     "ol",         "tr",
                                    "section", "article", "header", "footer", "blockquote", "table",
                                    "main",    "nav",     "hr",     "body"};
    for (const char* b : kBlocks)
        if (tag == b) return true;
    return false;
}

}  // namespace

// Text gathers in `current` until a block boundary flushes it into a paragraph. For
// "<h1>A</h1><p>x<br>y" the paragraphs are A, x and y; with no <title> the title becomes A, the
// leading A is removed and the text is x and y with a blank line between.
WebViewObject::Page WebViewObject::ParseHtml(const std::string& html) {
    Page page;
    std::vector<std::string> paragraphs;
    std::string current;  // raw text of the open block
    std::string title;
    std::string firstHeading;
    bool inTitle = false, inHeading = false;
    std::string heading;
    auto flush = [&] {
        // Entities are decoded before blanks are collapsed, so blanks that come from entities are
        // merged too. Empty results are dropped, so adjacent block tags add no empty paragraphs.
        std::string text = Collapse(DecodeEntities(current));
        current.clear();
        if (!text.empty()) paragraphs.push_back(std::move(text));
    };
    size_t i = 0;
    const size_t n = html.size();
    while (i < n) {
        if (html[i] != '<') {
            if (inTitle)
                title += html[i];
            else
                current += html[i];
            if (inHeading) heading += html[i];
            ++i;
            continue;
        }
        // Tested before the general tag case because a comment may hold '>' characters. An
        // unterminated comment swallows the rest of the page.
        if (html.compare(i, 4, "<!--") == 0) {
            const size_t end = html.find("-->", i + 4);
            i = end == std::string::npos ? n : end + 3;
            continue;
        }
        const size_t close = html.find('>', i);
        // A '<' with no '>' after it ends the scan; the text gathered so far is still flushed
        // after the loop.
        if (close == std::string::npos) break;
        std::string inside = html.substr(i + 1, close - i - 1);
        i = close + 1;
        const bool closing = !inside.empty() && inside[0] == '/';
        if (closing) inside.erase(0, 1);
        size_t nameEnd = 0;
        // The name stops at the first character that is not a letter or digit, which cuts off
        // attributes and the slash of "br/". "!DOCTYPE" gives an empty name, which matches no case
        // below and is skipped.
        while (nameEnd < inside.size() && std::isalnum(static_cast<unsigned char>(inside[nameEnd])))
            ++nameEnd;
        const std::string tag = Lower(inside.substr(0, nameEnd));
        if (!closing && (tag == "script" || tag == "style" || tag == "head")) {
            if (tag == "head") {
                // Only the title of the head is kept.
                const size_t end = Lower(html.substr(i)).find("</head");
                const std::string head =
                    end == std::string::npos ? html.substr(i) : html.substr(i, end);
                const std::string lowered = Lower(head);
                const size_t t0 = lowered.find("<title");
                if (t0 != std::string::npos) {
                    const size_t t1 = head.find('>', t0);
                    const size_t t2 = lowered.find("</title", t0);
                    // Requiring t1 < t2 makes sure the '>' belongs to the opening title tag and
                    // not to its closing one.
                    if (t1 != std::string::npos && t2 != std::string::npos && t1 < t2)
                        title = head.substr(t1 + 1, t2 - t1 - 1);
                }
                // The scan resumes at "</head" itself, which is then read as a closing tag without
                // effect. Without a closing tag the whole rest of the page counts as head.
                i = end == std::string::npos ? n : i + end;
                continue;
            }
            // Script and style content is jumped over as a whole, since a '<' or '>' inside it
            // would otherwise be read as markup.
            const size_t end = Lower(html.substr(i)).find("</" + tag);
            i = end == std::string::npos ? n : i + end;
            continue;
        }
        if (tag == "title") {
            inTitle = !closing;
            continue;
        }
        if (tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6') {
            if (!closing) {
                flush();
                inHeading = true;
                heading.clear();
            } else {
                inHeading = false;
                // An empty heading leaves firstHeading empty, so a later heading can still supply
                // the title.
                if (firstHeading.empty()) firstHeading = Collapse(DecodeEntities(heading));
                flush();
            }
            continue;
        }
        if (tag == "br") {
            flush();
            continue;
        }
        if (IsBlockTag(tag)) {
            flush();
            // Set after the flush, so the bullet starts the new item and does not end the previous
            // paragraph.
            if (tag == "li" && !closing) current = "\xE2\x80\xA2 ";  // a bullet
        }
    }
    flush();
    page.title = Collapse(DecodeEntities(title));
    if (page.title.empty()) page.title = firstHeading;
    // A first heading that repeats the title is not shown twice.
    if (!page.title.empty() && !paragraphs.empty() && paragraphs.front() == page.title)
        paragraphs.erase(paragraphs.begin());
    for (size_t k = 0; k < paragraphs.size(); ++k) {
        if (k) page.text += "\n\n";
        page.text += paragraphs[k];
    }
    return page;
}

// The two unnamed arguments have no effect here. A repeated call replaces the callbacks but keeps
// the history and the current page.
void WebViewObject::Init(bool transparent, bool, const std::string&, Callback onMessage,
                         Callback onError, Callback onLoaded) {
    initialized_ = true;
    transparent_ = transparent;
    onMessage_ = std::move(onMessage);
    onError_ = std::move(onError);
    onLoaded_ = std::move(onLoaded);
}

void WebViewObject::SetMargins(int left, int top, int right, int bottom) {
    margins_[0] = std::max(0, left);
    margins_[1] = std::max(0, top);
    margins_[2] = std::max(0, right);
    margins_[3] = std::max(0, bottom);
}

// Margins wider than the screen give a size of 0 rather than a negative one, and OnGUI then draws
// nothing. On a 1920 wide screen, margins of 100 left and 200 right leave 1620.
engine::Rect WebViewObject::viewRect() const {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    return {static_cast<float>(margins_[0]), static_cast<float>(margins_[1]),
            std::max(0.0f, w - margins_[0] - margins_[2]),
            std::max(0.0f, h - margins_[1] - margins_[3])};
}

void WebViewObject::LoadURL(const std::string& url) {
    if (!initialized_) return;
    // A new address drops what was ahead of the current one.
    if (index_ + 1 < static_cast<int>(history_.size())) history_.resize(index_ + 1);
    // The address enters the history before Navigate judges it, so one that fails still takes a
    // step. With A, B, C and the index on A, loading D leaves A, D and index 1.
    history_.push_back(url);
    index_ = static_cast<int>(history_.size()) - 1;
    Navigate(url);
}

void WebViewObject::GoBack() {
    if (!CanGoBack()) return;
    --index_;
    // The address is loaded afresh; parsed pages are not kept with the history.
    Navigate(history_[index_]);
}

void WebViewObject::GoForward() {
    if (!CanGoForward()) return;
    ++index_;
    Navigate(history_[index_]);
}

void WebViewObject::SetVisibility(bool visible) {
    visible_ = visible;
}

void WebViewObject::Fail(const std::string& reason) {
    page_ = {};
    loading_ = false;
    progress_ = 0;
    // The state is cleared first and Navigate returns right after Fail, so a load started by the
    // callback is not undone. The copy keeps the running function alive if the callback calls Init
    // and replaces onError_.
    if (auto cb = onError_) cb(reason);
}

void WebViewObject::Navigate(const std::string& url) {
    url_ = url;
    page_ = {};
    progress_ = 0;
    loading_ = false;
    if (StartsWithNoCase(url, "https://")) {
        engine::Application::OpenURL(url);
        page_.openedInBrowser = true;
        page_.title = "Opened in your browser";
        std::string shown = url.substr(8);
        // The query and fragment are cut from the shown text alone, so "host/a?x=1" is shown as
        // "host/a"; the browser was given the full address.
        if (const size_t q = shown.find_first_of("?#"); q != std::string::npos) shown.resize(q);
        page_.text = "This page has opened in your web browser:\n\n" + shown +
                     "\n\nClose this view to come back to the game.";
        loading_ = true;
        return;
    }
    if (!StartsWithNoCase(url, "file://")) {
        Fail("unsupported address");
        return;
    }
    // Decoding comes before the path check, so that an encoded ".." is resolved like a plain one.
    auto decoded = engine::net::DecodeComponent(url.substr(7));
    if (!decoded || decoded->empty()) {
        Fail("malformed file address");
        return;
    }
    std::error_code ec;
    // Both paths are made canonical, with links and ".." resolved, so the comparison by name below
    // is meaningful. The weak form accepts a path whose last parts do not exist; such a file is
    // reported by the read further down.
    const fs::path root = fs::weakly_canonical(engine::Files::DataPath(), ec);
    const fs::path file = fs::weakly_canonical(fs::path(*decoded), ec);
    const auto rel = file.lexically_relative(root);
    // A file under the root gives something like "a/b.html", one outside starts with "..", and
    // paths with no common root give an empty result. The empty test must come before rel.begin()
    // is dereferenced.
    if (ec || rel.empty() || *rel.begin() == "..") {
        Fail("the page is outside the app's data");
        return;
    }
    // The size is checked before reading, so an oversized file is not loaded into memory. A file
    // of exactly 1048576 bytes is accepted.
    if (engine::Files::Length(file) > static_cast<int64_t>(kMaxPageBytes)) {
        Fail("the page is too large");
        return;
    }
    auto text = engine::Files::ReadText(file);
    if (!text) {
        Fail("the page could not be read");
        return;
    }
    page_ = ParseHtml(*text);
    if (page_.title.empty()) page_.title = file.stem().string();
    loading_ = true;
}

void WebViewObject::Awake() {
    // The registered callback captures `this`, so OnDestroy has to remove it before the object
    // goes away.
    gui_ = engine::ImmediateGui::Add(
        *this, [this] { OnGUI(); }, engine::ImmediateGui::Layer::NativeView);
}

void WebViewObject::OnDestroy() {
    engine::ImmediateGui::Remove(gui_);
}

void WebViewObject::Update() {
    if (!loading_) return;
    // With kLoadFrames at 4 the step is 25, and the fourth update reaches 100. The division is
    // whole-number: a count above 100 would make the step 0 and the load would not finish.
    progress_ = std::min(100, progress_ + 100 / kLoadFrames);
    if (progress_ < 100) return;
    // Cleared before the callback, so that a LoadURL made inside it can set the flag again for the
    // new address.
    loading_ = false;
    if (auto cb = onLoaded_) cb(url_);
}

void WebViewObject::OnGUI() {
    using engine::GUI;
    if (!visible_) return;
    const engine::Rect view = viewRect();
    if (view.width <= 0 || view.height <= 0) return;
    // Comes before the check for an empty page, so a visible view takes the pointer even with
    // nothing to show.
    engine::ImmediateGui::BlockPointer(view);
    if (!transparent_) GUI::DrawRect(view, {0.97f, 0.97f, 0.95f, 1});
    const float h = static_cast<float>(engine::Screen::height());
    if (loading_)
        GUI::DrawRect({view.x, view.y, view.width * progress_ / 100.0f, std::max(3.0f, h * 0.005f)},
                      {0.25f, 0.45f, 0.85f, 1});
    if (page_.title.empty() && page_.text.empty()) return;
    // Sizes follow the screen height, and the text column is capped at 40 body sizes. At 1920 by
    // 1080 without margins the title is 45, the body 28 and the padding 54; the column is 1120
    // wide and starts at x 400.
    const int titleSize = static_cast<int>(std::lround(h * 0.042f));
    const int bodySize = static_cast<int>(std::lround(h * 0.026f));
    const float pad = std::round(h * 0.05f);
    const float column = std::min(view.width - 2 * pad, std::round(bodySize * 40.0f));
    const float x = std::round(view.x + (view.width - column) / 2);
    float y = view.y + pad;
    const engine::Color ink{0.12f, 0.13f, 0.18f, 1};
    // Anchored to the bottom of its box, so a short title sits next to the line drawn below it.
    GUI::DrawText({x, y, column, titleSize * 2.6f}, page_.title, titleSize, ink,
                  engine::TextAnchor::LowerLeft, true, true);
    y += titleSize * 2.6f + pad * 0.3f;
    GUI::DrawRect({x, y, column, std::max(2.0f, h * 0.002f)}, {0.8f, 0.8f, 0.78f, 1});
    y += pad * 0.6f;
    GUI::DrawText({x, y, column, view.yMax() - y - pad * 0.5f}, page_.text, bodySize,
                  {0.25f, 0.26f, 0.3f, 1}, engine::TextAnchor::UpperLeft, true);
}

}  // namespace platform::sdk
