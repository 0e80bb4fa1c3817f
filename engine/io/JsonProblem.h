#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Why `text` is not one JSON document, for a log line ("cut short at byte 17", "not JSON at
// byte 3"); nothing when it parses. Never quotes the text itself, which may hold secrets.
std::optional<std::string> JsonProblem(std::string_view text);

}  // namespace engine
