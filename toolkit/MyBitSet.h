#pragma once

#include <cstdint>
#include <string>

namespace bitset_detail {
// Throws the bit sets' errors: "[" + class name + "] " + ending. Index and value errors are
// std::out_of_range, the others std::invalid_argument.
[[noreturn]] void ThrowIndexOutOfRange(const char* className);
[[noreturn]] void ThrowValueOutOfRange(const char* className);
[[noreturn]] void ThrowBitSetArgument(const char* className, const std::string& ending);
}  // namespace bitset_detail

// A word of NUM_BIT bits read and written bit by bit or as packed fields. Bit 0 is the least
// significant. Misuse throws (see bitset_detail above); a failed call leaves the word as it was.
template <class Self, class Word, class BitCount, BitCount Bits>
class MyBitSetBase {
public:
    static constexpr BitCount NUM_BIT = Bits;

    Word Value() const { return mValue; }
    void SetValue(Word value) { mValue = value; }
    void Reset() { mValue = 0; }

    void SetValueOfBit(uint8_t index, bool value) {
        if (index >= NUM_BIT) bitset_detail::ThrowIndexOutOfRange(Self::kClassName);
        const Word bit = static_cast<Word>(Word{1} << index);
        mValue = value ? static_cast<Word>(mValue | bit) : static_cast<Word>(mValue & ~bit);
    }

    bool GetValueOfBit(uint8_t index) const {
        if (index >= NUM_BIT) bitset_detail::ThrowIndexOutOfRange(Self::kClassName);
        return (mValue >> index) & 1u;
    }

    // Stores `value` in bits fromIndex..toIndex (inclusive); a field has 2 to NUM_BIT - 1 bits.
    void SetValueOfBits(uint8_t fromIndex, uint8_t toIndex, Word value) {
        const uint8_t n = static_cast<uint8_t>(toIndex - fromIndex + 1);
        if (n <= 1)
            bitset_detail::ThrowBitSetArgument(Self::kClassName,
                                               "Number of bits less than or equals 1");
        if (n >= NUM_BIT)
            bitset_detail::ThrowBitSetArgument(
                Self::kClassName,
                "Number of bits greater than or equals " + std::to_string(NUM_BIT));
        if (value > _GetMaxValue(n)) bitset_detail::ThrowValueOutOfRange(Self::kClassName);
        // Checked before any bit changes, so a field reaching past the word changes nothing.
        if (fromIndex >= NUM_BIT || toIndex >= NUM_BIT)
            bitset_detail::ThrowIndexOutOfRange(Self::kClassName);
        for (unsigned i = fromIndex; i <= toIndex; ++i)
            SetValueOfBit(static_cast<uint8_t>(i), false);
        mValue = static_cast<Word>(mValue | static_cast<Word>(uint64_t{value} << fromIndex));
    }

    // Bits fromIndex..toIndex shifted down to bit 0; a field has at least 2 bits and ends
    // inside the word.
    Word GetValueOfBits(uint8_t fromIndex, uint8_t toIndex) const {
        if (fromIndex >= toIndex)
            bitset_detail::ThrowBitSetArgument(Self::kClassName,
                                               "fromIndex greater than or equals toIndex");
        if (toIndex >= NUM_BIT) bitset_detail::ThrowIndexOutOfRange(Self::kClassName);
        const unsigned up = NUM_BIT - 1u - toIndex;
        const uint64_t cut = (uint64_t{mValue} << up) & _GetMaxValue(static_cast<uint8_t>(NUM_BIT));
        return static_cast<Word>(cut >> (up + fromIndex));
    }

    // 2^n - 1 for n of 1 to NUM_BIT, else 0.
    static Word _GetMaxValue(uint8_t n) {
        if (n < 1 || n > NUM_BIT) return 0;
        return static_cast<Word>((uint64_t{1} << n) - 1);
    }

protected:
    Word mValue = 0;
};

class MyBitSet8 : public MyBitSetBase<MyBitSet8, uint8_t, int32_t, 8> {
public:
    static constexpr const char* kClassName = "MyBitSet8";
};

class MyBitSet16 : public MyBitSetBase<MyBitSet16, uint16_t, uint8_t, 16> {
public:
    static constexpr const char* kClassName = "MyBitSet16";
};

class MyBitSet32 : public MyBitSetBase<MyBitSet32, uint32_t, uint8_t, 32> {
public:
    static constexpr const char* kClassName = "MyBitSet32";
};
