#include "app/AppOptions.h"

#include <charconv>

namespace app {

std::optional<std::string> ParseOptions(const std::vector<std::string>& args, AppOptions& out) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (a == "-h" || a == "--help") {
            out.help = true;
        } else if (a == "--frames") {
            auto v = value("--frames");
            int64_t n = 0;
            if (!v || std::from_chars(v->data(), v->data() + v->size(), n).ec != std::errc() || n < 0)
                return "--frames needs a whole number of frames";
            out.frames = n;
        } else if (a == "--scene") {
            auto v = value("--scene");
            if (!v || v->empty()) return "--scene needs a scene name";
            out.scene = *v;
        } else if (a == "--data") {
            auto v = value("--data");
            if (!v || v->empty()) return "--data needs a folder";
            out.dataDir = *v;
        } else {
            return "unknown option: " + a;
        }
    }
    return std::nullopt;
}

std::string Usage() {
    return "usage: app [--frames N] [--scene NAME] [--data DIR]\n"
           "  --frames N     run N frames (60 a second), then exit\n"
           "  --scene NAME   start in the named scene\n"
           "  --data DIR     keep preferences and saves in DIR\n";
}

}  // namespace app
