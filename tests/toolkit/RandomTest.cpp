#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "toolkit/MyRandom.h"

namespace {

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { MyRandom::ResetForTesting(); }
    void TearDown() override { MyRandom::ResetForTesting(); }

    // The next raw values: the span 2^31 - 1 is the modulus, so Range(0, kIntMax) is the step
    // itself.
    static std::vector<int64_t> Next(int n) {
        std::vector<int64_t> out;
        for (int i = 0; i < n; ++i) out.push_back(MyRandom::Range(0, kIntMax));
        return out;
    }
};

TEST_F(RandomTest, WithoutASeedEveryStepIsOne) {
    EXPECT_EQ(Next(5), (std::vector<int64_t>{1, 1, 1, 1, 1}));
}

TEST_F(RandomTest, SeedsGiveTheirSequencesWithWrapAround) {
    struct Case {
        int32_t seed;
        std::vector<int64_t> values;
    };
    // From a fresh generator; the most negative seed wraps in 32 bits (its factors are 4 and
    // -1073741821) and its steps go negative.
    const std::vector<Case> cases{
        {0, {13, 32, 71, 150, 309, 628}},
        {-1, {31, 132, 537, 2158, 8643, 34584}},
        {kIntMin, {-2147483632, 1073741867, -536870796, 805306665, -1207958799, 201328483}},
        {12345, {457357575, 586809928, 1452637437, 1317711969, 21526071, 1378384925}},
    };
    for (const auto& c : cases) {
        MyRandom::ResetForTesting();
        MyRandom::SetSeed(c.seed);
        EXPECT_EQ(Next(6), c.values) << c.seed;
    }
}

TEST_F(RandomTest, ASecondEqualSeedContinuesTheSequence) {
    MyRandom::SetSeed(7);
    const auto once = Next(4);
    MyRandom::ResetForTesting();
    MyRandom::SetSeed(7);
    MyRandom::SetSeed(7);  // its own step is the first sequence's next value
    const auto twice = Next(3);
    EXPECT_EQ(twice, (std::vector<int64_t>(once.begin() + 1, once.end())));
}

TEST_F(RandomTest, IntegerRangeStartsAtBeginAndAnEmptyRangeGivesBegin) {
    MyRandom::SetSeed(-1);  // steps 31, 132, 537, 2158, 8643, ...
    EXPECT_EQ(MyRandom::Range(-5, 5), -4);
    EXPECT_EQ(MyRandom::Range(-5, 5), -3);
    EXPECT_EQ(MyRandom::Range(42, 42), 42);  // still one step
    EXPECT_EQ(MyRandom::Range(kIntMin, kIntMin), kIntMin);
    EXPECT_EQ(Next(1), std::vector<int64_t>{8643});
}

TEST_F(RandomTest, FloatRangeUpToOneTakesOneStepAndWiderRangesTwo) {
    MyRandom::SetSeed(-1);  // steps 31, 132, 537, 2158, 8643, 34584, 138349, 553410
    // Span 0.5: the Value01 remainder modulo 0.5.
    for (float expected : {0.0031f, 0.0132f, 0.0537f, 0.2158f, 0.3643f})
        EXPECT_FLOAT_EQ(MyRandom::Range(0.0f, 0.5f), expected);
    // Span 10: Range(0, 9) of 34584 is 6, then Value01 of 138349.
    EXPECT_FLOAT_EQ(MyRandom::Range(0.0f, 10.0f), 6.8349f);
    EXPECT_EQ(Next(1), std::vector<int64_t>{553410});

    MyRandom::ResetForTesting();
    MyRandom::SetSeed(-1);
    EXPECT_FLOAT_EQ(MyRandom::Value01(), 0.0031f);
    EXPECT_FLOAT_EQ(MyRandom::Range(2.0f, 3.0f), 2.0132f);  // a span of exactly 1 takes one step
    // Span 1.5: Range(-1, -1) is -1 (and takes the step 537), then Value01 of 2158.
    EXPECT_FLOAT_EQ(MyRandom::Range(-1.5f, 0.0f), -0.7842f);
}

TEST_F(RandomTest, ExtremeArgumentsStayDefined) {
    MyRandom::SetSeed(kIntMin);
    for (int i = 0; i < 1000; ++i) {
        (void)MyRandom::Range(kIntMin, kIntMax);
        (void)MyRandom::Range(kIntMax, kIntMin);
        (void)MyRandom::Range(-3.0e38f, 3.0e38f);
        (void)MyRandom::Range(std::numeric_limits<float>::quiet_NaN(), 1.0f);
        const float v = MyRandom::Value01();
        EXPECT_GT(v, -1.0f);
        EXPECT_LT(v, 1.0f);
    }
}

}  // namespace
