/*
 * Turns the command line into AppOptions and returns the first problem found as text. ParseOptions
 * walks the arguments and passes values to small parsers; --keys and --pad share one range parser
 * and differ in how a name is looked up. Rules that join two options are tested after the walk, so
 * the order of the options does not matter to them. On an error the output may already be partly
 * filled.
 */
#include "app/AppOptions.h"

#include <charconv>

namespace app {

namespace {
// The whole text must be a number: "40x" stops at the x and fails the end test, and an empty text
// or one too large for int64_t fails through ec. from_chars accepts a minus sign, so the n >= 0
// test is what refuses "-1".
bool ParseCount(const std::string& s, int64_t& n) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), n);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && n >= 0;
}
// "1920x1080": two whole numbers of 1 to kMaxScreenSide.
bool ParseSize(const std::string& s, int& w, int& h) {
    // "1920x1080" splits at index 4 into 1920 and 1080. With a second x, as in "1x2x3", the rest
    // "2x3" fails in ParseCount.
    const size_t x = s.find('x');
    if (x == std::string::npos) return false;
    int64_t a = 0, b = 0;
    if (!ParseCount(s.substr(0, x), a) || !ParseCount(s.substr(x + 1), b)) return false;
    // The limits are checked on the 64-bit values, before the casts to int could lose anything,
    // and w and h are written only when both sides pass.
    if (a < 1 || b < 1 || a > kMaxScreenSide || b > kMaxScreenSide) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}
}  // namespace

namespace {
// "NAME@FRAME" or "NAME@FROM-TO" items separated by commas; `add` takes the name and the range
// and answers an error text for a name it does not know.
template <class Add>
std::optional<std::string> ParseRanges(const std::string& option, const std::string& spec,
                                       Add add) {
    size_t start = 0;
    // The test includes equality, so an empty spec, or the end of "a@1,", gives one more, empty
    // item and with it an error. A normal end leaves through the break below.
    while (start <= spec.size()) {
        size_t end = spec.find(',', start);
        if (end == std::string::npos) end = spec.size();
        std::string item = spec.substr(start, end - start);
        start = end + 1;
        size_t at = item.find('@');
        if (at == std::string::npos || at == 0)
            return option + ": '" + item + "' is not NAME@FRAME or NAME@FROM-TO";
        int64_t from = 0, to = 0;
        std::string range = item.substr(at + 1);
        size_t dash = range.find('-');
        if (!ParseCount(range.substr(0, dash), from) || from < 1)
            return option + ": '" + item + "' needs a frame of 1 or more";
        // `to` is the first frame after the hold: "space@50" gives 50 to 51, and "right@10-40"
        // covers frames 10 to 39. A range such as "10-10" would hold nothing and is refused.
        to = from + 1;
        if (dash != std::string::npos && (!ParseCount(range.substr(dash + 1), to) || to <= from))
            return option + ": '" + item + "' needs a range FROM-TO with TO after FROM";
        // Items are handed on as they are read, so those before a faulty one are already in the
        // caller's list.
        if (auto err = add(item.substr(0, at), from, to)) return *err;
        if (end == spec.size()) break;
    }
    return std::nullopt;
}
}  // namespace

// Appends to out without clearing it, so several --keys options add up. Key::None is the lookup's
// answer for an unknown name and becomes an error here.
std::optional<std::string> ParseKeys(const std::string& spec, std::vector<ScriptedKey>& out) {
    return ParseRanges(
        "--keys", spec,
        [&](const std::string& name, int64_t from, int64_t to) -> std::optional<std::string> {
            const engine::Key key = engine::KeyFromControlName(name);
            if (key == engine::Key::None) return "--keys: unknown key '" + name + "'";
            out.push_back({key, from, to});
            return std::nullopt;
        });
}

std::optional<std::string> ParsePad(const std::string& spec, std::vector<ScriptedPad>& out) {
    return ParseRanges(
        "--pad", spec,
        [&](const std::string& name, int64_t from, int64_t to) -> std::optional<std::string> {
            auto control = engine::desktop::PadControlFromName(name);
            if (!control) return "--pad: unknown control '" + name + "'";
            out.push_back({*control, from, to});
            return std::nullopt;
        });
}

std::optional<std::string> ParseOptions(const std::vector<std::string>& args, AppOptions& out) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option
        // of its own. At the end of the list it returns nothing.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (a == "-h" || a == "--help") {
            // Parsing goes on after --help, so an error in a later argument is still returned.
            out.help = true;
        } else if (a == "--frames") {
            auto v = value();
            int64_t n = 0;
            // 0 is accepted here; -1 remains the mark for no --frames.
            if (!v || !ParseCount(*v, n)) return "--frames needs a whole number of frames";
            out.frames = n;
        } else if (a == "--scene") {
            auto v = value();
            if (!v || v->empty()) return "--scene needs a scene name";
            out.scene = *v;
        } else if (a == "--data") {
            auto v = value();
            if (!v || v->empty()) return "--data needs a folder";
            out.dataDir = *v;
        } else if (a == "--screenshot") {
            auto v = value();
            if (!v || v->empty()) return "--screenshot needs a file name";
            out.screenshot = *v;
        } else if (a == "--at-frame") {
            auto v = value();
            int64_t n = 0;
            if (!v || !ParseCount(*v, n) || n < 1)
                return "--at-frame needs a frame number of 1 or more";
            out.atFrame = n;
        } else if (a == "--title") {
            auto v = value();
            int64_t n = 0;
            // A coarse bound, as the number of titles is not known here; Main compares the value
            // with the loaded config.
            if (!v || !ParseCount(*v, n) || n < 1 || n > 99)
                return "--title needs a title number (1 = the first)";
            out.title = static_cast<int>(n);
        } else if (a == "--headless") {
            out.headless = true;
        } else if (a == "--size") {
            auto v = value();
            if (!v || !ParseSize(*v, out.width, out.height))
                return "--size needs WIDTHxHEIGHT in pixels, each 1 to " +
                       std::to_string(kMaxScreenSide) + " (e.g. 1920x1080)";
        } else if (a == "--online") {
            auto v = value();
            // The last colon splits host and port, so "a:b:7000" gives host "a:b" and port 7000. A
            // missing value yields npos, which ends the test below before v is dereferenced.
            const size_t colon = v ? v->rfind(':') : std::string::npos;
            int64_t port = 0;
            if (colon == std::string::npos || colon == 0 ||
                !ParseCount(v->substr(colon + 1), port) || port < 1 || port > 65535)
                return "--online needs HOST:PORT of a match server";
            out.onlineHost = v->substr(0, colon);
            out.onlinePort = static_cast<int>(port);
        } else if (a == "--online-token") {
            auto v = value();
            if (!v || v->empty()) return "--online-token needs the lobby's token";
            out.onlineToken = *v;
        } else if (a == "--keys") {
            auto v = value();
            if (!v || v->empty()) return "--keys needs KEY@FROM-TO[,...]";
            if (auto err = ParseKeys(*v, out.keys)) return err;
        } else if (a == "--pad") {
            auto v = value();
            if (!v || v->empty()) return "--pad needs CONTROL@FROM-TO[,...]";
            if (auto err = ParsePad(*v, out.pad)) return err;
        } else {
            return "unknown option: " + a;
        }
    }
    // onlinePort 0 means --online was not given, since port 0 is refused above.
    if (out.onlinePort > 0 && out.onlineToken.empty()) return "--online needs --online-token";
    if (out.onlinePort == 0 && !out.onlineToken.empty()) return "--online-token needs --online";
    if (out.atFrame >= 0 && out.screenshot.empty()) return "--at-frame needs --screenshot";
    // Frames count from 1, so with --frames 10 the last usable --at-frame is 10. Without --frames
    // the value is -1 and there is no upper limit.
    if (out.atFrame >= 0 && out.frames >= 0 && out.atFrame > out.frames)
        return "--at-frame is after the last frame (--frames)";
    return std::nullopt;
}

// The start scene and the pad's name come from their constants, so the text follows them when they
// change.
std::string Usage() {
    return "usage: app [--frames N] [--scene NAME] [--title N] [--data DIR] [--headless]\n"
           "           [--size WxH] [--screenshot FILE [--at-frame N]] [--keys KEY@FROM-TO,...]\n"
           "           [--pad CONTROL@FROM-TO,...]\n"
           "           [--online HOST:PORT --online-token TOKEN]\n"
           "  --frames N         run N frames (60 a second), then exit\n"
           "  --scene NAME       start in the named scene (default: " +
           std::string(kStartScene) +
           ", when it exists)\n"
           "  --title N          play title N (1, 2 or 3) in the Game scene (default: the one\n"
           "                     chosen last, else 1)\n"
           "  --data DIR         keep preferences and saves in DIR\n"
           "  --headless         no window, even when a display exists\n"
           "  --size WxH         screen size in pixels, e.g. 1920x1080 (default 1280x720): the\n"
           "                     headless frame's, or the window's first size\n"
           "  --screenshot FILE  write the last frame as PNG\n"
           "  --at-frame N       write frame N instead (1 = the first); headless without\n"
           "                     --frames, the run ends at that frame\n"
           "  --online HOST:PORT with --online-token TOKEN: development way into online play:\n"
           "                     joins that match server's room with the lobby's token, as the\n"
           "                     room dialogs would, and plays online once the room is ready\n"
           "  --keys SPEC        scripted key presses: a key by control name (rightArrow, a,\n"
           "                     space, escape) pressed before frame FROM and released\n"
           "                     before frame TO (KEY@N: held for frame N only), e.g.\n"
           "                     rightArrow@10-40,space@50\n"
           "  --pad SPEC         scripted presses of a game controller attached for the run\n"
           "                     (\"" +
           std::string(engine::desktop::SdlVirtualPad::kDefaultName) +
           "\", through SDL), the same way: a, b, x, y, l1, r1, l2,\n"
           "                     r2, start, back, up, down, left, right, e.g. right@10-40,a@50\n"
           "environment: VARNHOLD_AUDIO=sdl plays through the SDL audio device also headless,\n"
           "  VARNHOLD_AUDIO=silent plays nowhere also in a window (default: the device in a\n"
           "  window, silence headless)\n";
}

}  // namespace app
