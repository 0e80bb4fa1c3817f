/*
 * Runs the base-36 codec both ways over fixed pairs and a sweep of 32-bit values, and checks which
 * texts the decoder refuses.
 */
#include <gtest/gtest.h>

#include "multiplayer/Base36.h"

TEST(Base36, EncodesAndDecodesEveryCodeItWrites) {
    struct Case {
        uint32_t value;
        const char* text;
    };
    for (auto c : {Case{0, "0"}, Case{35, "z"}, Case{36, "10"}, Case{1296, "100"}, Case{1295, "zz"},
                   Case{4294967295u, "1z141z3"}}) {
        EXPECT_EQ(Base36::EncodeBase36(c.value), c.text);
        EXPECT_EQ(Base36::DecodeBase36(c.text), c.value) << c.text;
    }
    EXPECT_EQ(Base36::DecodeBase36("1Z141Z3"), 4294967295u);
    EXPECT_EQ(Base36::DecodeBase36(""), 0u);
    // Goes 1, 10, 73, 514 and wraps modulo 2^32 until a value reaches 4000000000.
    for (uint32_t v = 1; v < 4000000000u; v = v * 7 + 3) {
        const std::string text = Base36::EncodeBase36(v);
        EXPECT_LE(text.size(), 7u);
        EXPECT_EQ(Base36::DecodeBase36(text), v);
    }
}

TEST(Base36, RefusesWhatNoCodeIs) {
    // 1z141z4 is 4294967296, one above the uint32_t range.
    for (const char* bad : {"12-3", "ab c", "1z141z4", "zzzzzzz", "10000000", "\xc3\xa9", "1_2"})
        EXPECT_FALSE(Base36::DecodeBase36(bad)) << bad;
}
