/*
 * Pins down how the 8-, 16- and 32-bit sets treat their boundaries, through their public calls
 * only. Fields are named by two inclusive bit indexes, with bit 0 the lowest. Bad arguments must
 * throw with an exact text and leave the stored value alone, while good ones must change nothing
 * outside the field. The error cases run as closures through one helper that turns an exception
 * into its message, so a table can compare them all.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/MyBitSet.h"

namespace {

// The message of the exception `f` throws, or "" when it throws nothing.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(BitSetTest, MisuseRaisesTheClassNameAndTheFixedEnding) {
    MyBitSet8 b8;
    MyBitSet16 b16;
    MyBitSet32 b32;
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    // The field width is to - from + 1. From 4 to 3 that gives 0, which is too few, while from 5
    // to 2 it gives -2, which wraps to a large unsigned number and so is too many. Seven bits hold
    // at most 127, so 128 is the first value refused. Bits 5 to 9 pass the width and value checks,
    // which leaves the index check to fire.
    const std::vector<Case> cases{
        {"bit 8 of 8", [&] { b8.SetValueOfBit(8, true); }, "[MyBitSet8] Index out of range."},
        {"read bit 16 of 16", [&] { (void)b16.GetValueOfBit(16); },
         "[MyBitSet16] Index out of range."},
        {"bit 255 of 32", [&] { b32.SetValueOfBit(255, false); },
         "[MyBitSet32] Index out of range."},
        {"field 0..7 of 8", [&] { b8.SetValueOfBits(0, 7, 1); },
         "[MyBitSet8] Number of bits greater than or equals 8"},
        {"field 0..15 of 16", [&] { b16.SetValueOfBits(0, 15, 1); },
         "[MyBitSet16] Number of bits greater than or equals 16"},
        {"field 0..31 of 32", [&] { b32.SetValueOfBits(0, 31, 1); },
         "[MyBitSet32] Number of bits greater than or equals 32"},
        {"one-bit field", [&] { b8.SetValueOfBits(3, 3, 1); },
         "[MyBitSet8] Number of bits less than or equals 1"},
        {"empty field (to one below from)", [&] { b32.SetValueOfBits(4, 3, 0); },
         "[MyBitSet32] Number of bits less than or equals 1"},
        {"reversed field wraps to many bits", [&] { b8.SetValueOfBits(5, 2, 0); },
         "[MyBitSet8] Number of bits greater than or equals 8"},
        {"value too large", [&] { b8.SetValueOfBits(0, 6, 128); },
         "[MyBitSet8] Value out of range."},
        {"value too large, 16", [&] { b16.SetValueOfBits(4, 5, 4); },
         "[MyBitSet16] Value out of range."},
        {"field past the word", [&] { b8.SetValueOfBits(5, 9, 1); },
         "[MyBitSet8] Index out of range."},
        {"read from == to", [&] { (void)b8.GetValueOfBits(3, 3); },
         "[MyBitSet8] fromIndex greater than or equals toIndex"},
        {"read from > to", [&] { (void)b32.GetValueOfBits(9, 2); },
         "[MyBitSet32] fromIndex greater than or equals toIndex"},
        {"read past the word", [&] { (void)b16.GetValueOfBits(10, 16); },
         "[MyBitSet16] Index out of range."},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.call), c.message) << c.what;
}

TEST(BitSetTest, AFailedSetLeavesTheValue) {
    MyBitSet8 b;
    b.SetValue(0xFF);
    // Every call shares the same set, and each writes zeros or false, so a bit cleared before the
    // throw would show up against 0xFF.
    for (auto call : std::vector<std::function<void()>>{
             [&] { b.SetValueOfBits(0, 7, 0); },   // too many bits
             [&] { b.SetValueOfBits(2, 2, 0); },   // one bit
             [&] { b.SetValueOfBits(0, 3, 16); },  // value too large
             [&] { b.SetValueOfBits(5, 9, 0); },   // reaches past the word: nothing is cleared
             [&] { b.SetValueOfBit(8, false); },
         }) {
        EXPECT_FALSE(ErrorOf(call).empty());
        EXPECT_EQ(b.Value(), 0xFF);
    }
    MyBitSet32 w;
    w.SetValue(0xDEADBEEF);
    // Four bits and the value 1 are fine in themselves; only the indexes 32 and 33 are not. Bits
    // 30 and 31 are both set in 0xDEADBEEF, so a partial write would lose bit 31.
    EXPECT_FALSE(ErrorOf([&] { w.SetValueOfBits(30, 33, 1); }).empty());
    EXPECT_EQ(w.Value(), 0xDEADBEEFu);
}

TEST(BitSetTest, BitsAndFieldsReadBackAndLeaveTheirNeighbours) {
    MyBitSet8 b;
    EXPECT_EQ(b.Value(), 0);
    b.SetValue(180);  // 1011 0100
    // 180 >> 2 is 101101, and its low four bits are 1101, which is 13.
    EXPECT_EQ(b.GetValueOfBits(2, 5), 13);
    EXPECT_TRUE(b.GetValueOfBit(2));
    EXPECT_FALSE(b.GetValueOfBit(3));
    EXPECT_TRUE(b.GetValueOfBit(7));

    b.SetValueOfBits(0, 6, 127);  // seven bits at most on an 8-bit set
    EXPECT_EQ(b.Value(), 255);
    // Clearing bits 2 to 4 of 255 leaves 11100011, and 010 shifted up by two adds 00001000.
    b.SetValueOfBits(2, 4, 0b010);  // the field is replaced, not or-ed
    EXPECT_EQ(b.Value(), 0b11101011);
    EXPECT_EQ(b.GetValueOfBits(2, 4), 0b010);
    b.SetValueOfBit(7, false);
    b.SetValueOfBit(0, false);
    EXPECT_EQ(b.Value(), 0b01101010);
    b.Reset();
    EXPECT_EQ(b.Value(), 0);

    MyBitSet16 h;
    h.SetValueOfBits(1, 15, 0x7FFF);
    EXPECT_EQ(h.Value(), 0xFFFE);
    EXPECT_EQ(h.GetValueOfBits(8, 15), 0xFF);

    MyBitSet32 w;
    w.SetValueOfBits(1, 31, 0x7FFFFFFF);  // 31 bits, the widest field
    EXPECT_EQ(w.Value(), 0xFFFFFFFEu);
    // Reading the full width is allowed although writing it as a field is refused.
    EXPECT_EQ(w.GetValueOfBits(0, 31), 0xFFFFFFFEu);
    EXPECT_EQ(w.GetValueOfBits(28, 31), 0xFu);
    w.SetValueOfBits(16, 23, 0xA5);
    EXPECT_EQ(w.Value(), 0xFFA5FFFEu);
    EXPECT_EQ(w.GetValueOfBits(16, 23), 0xA5u);
}

TEST(BitSetTest, MaxValueIsAllOnesUpToTheWidthAndZeroBeyond) {
    // The expected value is computed in 64 bits because at n = 32 a 32-bit shift would be
    // undefined.
    for (unsigned n = 1; n <= 32; ++n)
        EXPECT_EQ(MyBitSet32::_GetMaxValue(static_cast<uint8_t>(n)), (uint64_t{1} << n) - 1) << n;
    EXPECT_EQ(MyBitSet32::_GetMaxValue(0), 0u);
    EXPECT_EQ(MyBitSet32::_GetMaxValue(33), 0u);
    EXPECT_EQ(MyBitSet8::_GetMaxValue(8), 255);
    EXPECT_EQ(MyBitSet8::_GetMaxValue(9), 0);
    EXPECT_EQ(MyBitSet16::_GetMaxValue(16), 65535);
    EXPECT_EQ(MyBitSet16::_GetMaxValue(17), 0);
    static_assert(MyBitSet8::NUM_BIT == 8 && MyBitSet16::NUM_BIT == 16 &&
                  MyBitSet32::NUM_BIT == 32);
}

}  // namespace
