/*
 * Checks that decimals are written with the separator in force, "." or ",", and that parsing takes
 * both whichever is set. The separator is static state, so the fixture hands it back to the locale
 * after each test.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/io/NumberFormat.h"

namespace {

using engine::NumberFormat;

class NumberFormatTest : public ::testing::Test {
protected:
    void TearDown() override { NumberFormat::SetDecimalSeparator(std::nullopt); }
};

TEST_F(NumberFormatTest, DecimalsAreWrittenWithTheDeviceSeparatorAndReadWithEither) {
    struct Case {
        float value;
        const char* dot;
        // Whole numbers have no separator, so both texts are the same for them.
        const char* comma;
    } cases[] = {{0.04f, "0.04", "0,04"},
                 {0.1f, "0.1", "0,1"},
                 {2.0f, "2", "2"},
                 {0.0f, "0", "0"},
                 {1.25f, "1.25", "1,25"}};
    for (const Case& c : cases) {
        NumberFormat::SetDecimalSeparator('.');
        EXPECT_EQ(NumberFormat::FormatDecimal(c.value), c.dot);
        NumberFormat::SetDecimalSeparator(',');
        EXPECT_EQ(NumberFormat::FormatDecimal(c.value), c.comma);
        // Either form reads back on either device.
        for (char device : {'.', ','}) {
            NumberFormat::SetDecimalSeparator(device);
            // The comparison is exact, so the written text must lead back to the very same float.
            EXPECT_EQ(NumberFormat::ParseDecimal(c.dot), c.value) << c.dot;
            EXPECT_EQ(NumberFormat::ParseDecimal(c.comma), c.value) << c.comma;
        }
    }
    // Exponents, "inf" and "nan" are refused although the standard C parsers accept them.
    for (const char* bad : {"", " ", "abc", "0.1.2", "0,1,2", "1e5", "inf", "nan", "0.1x", "--1"})
        EXPECT_EQ(NumberFormat::ParseDecimal(bad), std::nullopt) << bad;
    EXPECT_EQ(NumberFormat::ParseDecimal(" 0,5 "), 0.5f);
    NumberFormat::SetDecimalSeparator(';');  // no such separator: the locale's stays
    EXPECT_TRUE(NumberFormat::DecimalSeparator() == '.' || NumberFormat::DecimalSeparator() == ',');
}

}  // namespace
