/*
 * Turns delimited text into cells in stages: the text is cut into lines, each line into cells, and
 * the rows can then be keyed by their first cell. Table pairs a vector that holds the order with a
 * hash index from key to position; entries are never removed singly, so stored positions stay
 * valid. Lines are views into the caller's text, while cells own their characters.
 */
#include "framework/MyCSV.h"

const std::vector<std::string>* MyCSV::Table::Find(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

void MyCSV::Table::Set(std::string key, std::vector<std::string> cells) {
    auto it = index_.find(key);
    if (it != index_.end()) {
        entries_[it->second].second = std::move(cells);
        return;
    }
    // The index copies the key before the next line moves it away; the current size is the
    // position the new entry will get.
    index_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(cells));
}

void MyCSV::Table::clear() {
    entries_.clear();
    index_.clear();
}

std::vector<std::string_view> MyCSV::SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        // Steps over the LF of a CR LF pair, which would otherwise end a second, empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

namespace {
std::string ReplaceToken(std::string cell, std::string_view token) {
    // An empty token would match without advancing i, and the loop would never end.
    if (token.empty()) return cell;
    std::string out;
    out.reserve(cell.size());
    for (size_t i = 0; i < cell.size();) {
        if (cell.compare(i, token.size(), token) == 0) {
            out += '\n';
            i += token.size();
        } else {
            out += cell[i++];
        }
    }
    return out;
}
}  // namespace

std::vector<std::string> MyCSV::DeserializeByCell(std::string_view line, char separator, char quote,
                                                  std::string_view lineBreakToken) {
    std::vector<std::string> cells;
    std::string cell;
    // Starts afresh for each line, so an unclosed quote cannot affect the next one. With comma and
    // double quote, the line a,"b,c", gives three cells: a, then b,c and an empty one.
    bool quoted = false;
    for (char c : line) {
        if (c == quote) {
            quoted = !quoted;
        } else if (c == separator && !quoted) {
            cells.push_back(ReplaceToken(std::move(cell), lineBreakToken));
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells.push_back(ReplaceToken(std::move(cell), lineBreakToken));
    return cells;
}

std::vector<std::vector<std::string>> MyCSV::DeserializeByRow(std::string_view text,
                                                              bool ignoreFirstRow, char separator,
                                                              char quote,
                                                              std::string_view lineBreakToken) {
    std::vector<std::vector<std::string>> rows;
    auto lines = SplitLines(text);
    for (size_t i = ignoreFirstRow ? 1 : 0; i < lines.size(); ++i)
        rows.push_back(DeserializeByCell(lines[i], separator, quote, lineBreakToken));
    return rows;
}

MyCSV::Table MyCSV::DeserializeByRowAndRowName(std::string_view text, bool ignoreFirstRow,
                                               char separator, char quote,
                                               std::string_view lineBreakToken) {
    Table table;
    for (auto& cells : DeserializeByRow(text, ignoreFirstRow, separator, quote, lineBreakToken)) {
        // DeserializeByCell returns at least one cell, so front exists; an empty line becomes an
        // entry with an empty key and no cells.
        std::string key = std::move(cells.front());
        cells.erase(cells.begin());
        table.Set(std::move(key), std::move(cells));
    }
    return table;
}
