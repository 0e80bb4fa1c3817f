/*
 * Expands the placeholders in a single pass from left to right; inserted arguments are not scanned
 * again, so braces inside them stay as they are.
 */
#include "framework/StringFormat.h"

#include <cctype>

std::string StringFormatList(const std::string& format, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size());
    for (size_t i = 0; i < format.size();) {
        char c = format[i];
        if (c == '{') {
            // A doubled brace is tested first, so "{{0}}" gives "{0}" and takes no argument.
            if (i + 1 < format.size() && format[i + 1] == '{') {
                out += '{';
                i += 2;
                continue;
            }
            size_t close = format.find('}', i + 1);
            if (close == std::string::npos) {
                out.append(format, i, std::string::npos);
                break;
            }
            // For "{1:N2}" inner is "1:N2" and index is "1", which picks the second argument.
            std::string inner = format.substr(i + 1, close - i - 1);
            std::string index = inner.substr(0, inner.find_first_of(":,"));
            // At most five digits, so stoul cannot overflow; "{}" and "{x}" fail the test and are
            // copied as written.
            bool digits = !index.empty() && index.size() < 6;
            for (char d : index) digits = digits && std::isdigit(static_cast<unsigned char>(d));
            size_t n = digits ? std::stoul(index) : args.size();
            if (digits && n < args.size())
                out += args[n];
            else
                out.append(format, i, close - i + 1);
            i = close + 1;
        } else if (c == '}') {
            out += '}';
            i += (i + 1 < format.size() && format[i + 1] == '}') ? 2 : 1;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}
