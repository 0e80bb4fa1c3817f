/*
 * Checks how separated text is split into cells, rows and a table keyed by each row's first cell.
 * The separator, the quote character and the line-break token are passed in by the caller. That
 * token is the two characters backslash and n, which become a real line feed inside a cell, while
 * real breaks end a row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/MyCSV.h"

namespace {

using Cells = std::vector<std::string>;

struct CellCase {
    const char* name;
    std::string line;
    Cells cells;
};

TEST(MyCsvTest, CellsOfOneLine) {
    const std::vector<CellCase> cases = {
        {"plain", "a,b,c", {"a", "b", "c"}},
        {"quoted comma stays, quotes dropped",
         "key,\"Hello, world\",end",
         {"key", "Hello, world", "end"}},
        {"two separators give an empty cell", "a,,b", {"a", "", "b"}},
        {"trailing separator gives a last empty cell", "a,b,", {"a", "b", ""}},
        {"empty line is one empty cell", "", {""}},
        {"doubled quote yields nothing", "a,say \"\"hi\"\",b", {"a", "say hi", "b"}},
        {"line-break token becomes a line feed", "k,one\\ntwo", {"k", "one\ntwo"}},
        {"token inside quotes too", "k,\"x, y\\nz\"", {"k", "x, y\nz"}},
        {"unclosed quote keeps the rest in one cell", "a,\"b,c", {"a", "b,c"}},
        {"non-ASCII text passes through", "k,Français,Русский", {"k", "Français", "Русский"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MyCSV::DeserializeByCell(c.line, ',', '"', "\\n"), c.cells) << c.name;
}

TEST(MyCsvTest, LinesEndAtCrLfOrCrLf) {
    // All three kinds of break appear in one text. If the pair were taken as two breaks, extra
    // blank rows would follow "c,3" and "d,4".
    auto rows = MyCSV::DeserializeByRow("a,1\rb,2\nc,3\r\nd,4\r\n", false, ',', '"', "\\n");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (Cells{"a", "1"}));
    EXPECT_EQ(rows[1], (Cells{"b", "2"}));
    EXPECT_EQ(rows[2], (Cells{"c", "3"}));
    EXPECT_EQ(rows[3], (Cells{"d", "4"}));
    // A blank line in the middle is a row of one empty cell; the final break adds none.
    EXPECT_EQ(MyCSV::DeserializeByRow("a\n\nb\n", false, ',', '"', "\\n").size(), 3u);
    EXPECT_TRUE(MyCSV::DeserializeByRow("", false, ',', '"', "\\n").empty());
}

TEST(MyCsvTest, RowsByNameLaterDuplicateReplacesButKeepsItsPlace) {
    auto table = MyCSV::DeserializeByRowAndRowName(
        "KEY,English,French\nA,a1,a2\nB,b1,b2\nA,A1,A2\n", false, ',', '"', "\\n");
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table.entries()[0].first, "KEY");
    EXPECT_EQ(table.entries()[1].first, "A");
    EXPECT_EQ(table.entries()[2].first, "B");
    ASSERT_NE(table.Find("A"), nullptr);
    // The row's name is its key and is not among the cells. The second "A" replaces the cells of
    // the first but stays ahead of "B".
    EXPECT_EQ(*table.Find("A"), (Cells{"A1", "A2"}));
    EXPECT_EQ(table.Find("missing"), nullptr);

    // The true argument skips the first line, so the header does not become a row named "KEY".
    auto skipped = MyCSV::DeserializeByRowAndRowName("KEY,English\nA,a\n", true, ',', '"', "\\n");
    EXPECT_FALSE(skipped.Contains("KEY"));
    EXPECT_TRUE(skipped.Contains("A"));
}

}  // namespace
