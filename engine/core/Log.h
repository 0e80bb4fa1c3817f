#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// The engine's own log. Writes to stderr at or above the level set by VARNHOLD_LOG
// (debug, info, warning, error, off; default warning); a sink may take the lines instead.
class Log {
public:
    enum class Level { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };
    using Sink = std::function<void(Level, std::string_view)>;

    static void Debug(std::string_view msg) { Write(Level::Debug, msg); }
    static void Info(std::string_view msg) { Write(Level::Info, msg); }
    static void Warning(std::string_view msg) { Write(Level::Warning, msg); }
    static void Error(std::string_view msg) { Write(Level::Error, msg); }
    static void Write(Level level, std::string_view msg);

    static void SetLevel(Level level);
    static Level level();
    // Replaces the output; an empty sink restores stderr.
    static void SetSink(Sink sink);
};

}  // namespace engine
