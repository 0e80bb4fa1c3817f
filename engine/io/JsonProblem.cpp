/*
 * Runs the nlohmann parser with a handler that builds no document and keeps only the error
 * position, then words that position as a short reason. The text goes in and only byte counts come
 * out.
 */
#include "engine/io/JsonProblem.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {

// Accepts everything and remembers where the parser gave up.
struct ErrorOnly : nlohmann::json_sax<nlohmann::json> {
    size_t position = 0;
    bool failed = false;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t at, const std::string&,
                     const nlohmann::detail::exception&) override {
        // Only the position is kept. The parser's message is dropped because it can quote the
        // text.
        position = at;
        failed = true;
        // Returning false stops the parser at its first error.
        return false;
    }
};

}  // namespace

std::optional<std::string> JsonProblem(std::string_view text) {
    ErrorOnly sax;
    const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &sax,
                                              nlohmann::json::input_format_t::json, false);
    if (ok && !sax.failed) return std::nullopt;
    // Has to come before the position test, which would call an empty text cut short after 0
    // bytes.
    if (text.empty()) return "empty";
    // The parser counts bytes from 1 and reports one past the end for a cut document.
    if (sax.position > text.size())
        return "cut short after " + std::to_string(text.size()) + " bytes";
    // The position counts from 1, so a bad first character is reported as byte 1.
    return "not JSON at byte " + std::to_string(sax.position);
}

}  // namespace engine
