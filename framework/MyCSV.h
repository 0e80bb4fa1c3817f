#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The small CSV dialect of the packaged tables (the string table, the URL table):
// - a line ends at CR, LF or CR LF; a cell never spans lines;
// - outside quotes a separator ends a cell; the quote character toggles quoting and is
//   dropped, so a separator between quotes stays in the cell (a doubled quote yields nothing);
// - the last cell of a line is always added, so an empty line gives one empty cell;
// - in every cell each line-break token (backslash + "n" for the tables) becomes a line feed.
class MyCSV {
public:
    // Rows by their first cell, in the order keys first appeared; a later row with the same
    // key replaces the earlier row's cells but keeps its place.
    class Table {
    public:
        using Entry = std::pair<std::string, std::vector<std::string>>;
        const std::vector<std::string>* Find(const std::string& key) const;
        bool Contains(const std::string& key) const { return Find(key) != nullptr; }
        void Set(std::string key, std::vector<std::string> cells);
        const std::vector<Entry>& entries() const { return entries_; }
        size_t size() const { return entries_.size(); }
        bool empty() const { return entries_.empty(); }
        void clear();

    private:
        std::vector<Entry> entries_;
        std::unordered_map<std::string, size_t> index_;
    };

    static Table DeserializeByRowAndRowName(std::string_view text, bool ignoreFirstRow,
                                            char separator, char quote,
                                            std::string_view lineBreakToken);
    static std::vector<std::string> DeserializeByCell(std::string_view line, char separator,
                                                      char quote, std::string_view lineBreakToken);
    static std::vector<std::vector<std::string>> DeserializeByRow(std::string_view text,
                                                                  bool ignoreFirstRow,
                                                                  char separator, char quote,
                                                                  std::string_view lineBreakToken);
    // The lines of a text; a line break at the very end adds no further line.
    static std::vector<std::string_view> SplitLines(std::string_view text);
};
