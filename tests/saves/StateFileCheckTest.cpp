// Files from outside are taken as saves only when the core would load them for that title.
#include "saves/StateFileCheck.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/StateFiles.h"
#include "tests/support/WorldFixture.h"

namespace {

using vh::test::StateFileOf;

// A state built for title 1 passes, then seven inputs must fail and fill in a reason through the
// third argument.
TEST(StateFileCheckTest, OnlyAWholeStateOfTheTitleIsASave) {
    const std::string good = StateFileOf(1, "a save of the second title");
    // Above 64 bytes, the flip at size / 2 lands at offset 32 or later.
    ASSERT_GT(good.size(), 64u);
    EXPECT_TRUE(StateFileCheck::IsStateOfTitle(good, 1));

    std::string flipped = good;
    // XOR with 0x01 changes one bit and keeps the length, so a length test could not refuse this
    // copy.
    flipped[flipped.size() / 2] ^= 0x01;
    struct Case {
        const char* name;
        std::string bytes;
        int title;
    };
    const Case cases[] = {
        {"another title's save", good, 0},
        {"a title the bundle lacks", good, 7},
        {"empty", "", 1},
        {"cut short", good.substr(0, good.size() - 1), 1},
        {"one bit flipped", flipped, 1},
        {"an HTML page", "<html><body>Service unavailable</body></html>", 1},
        {"over the cap", std::string(StateFileCheck::kMaxStateFileBytes + 1, 'x'), 1},
    };
    for (const Case& c : cases) {
        // Fresh per case, so an earlier reason cannot satisfy the check.
        std::string why;
        EXPECT_FALSE(StateFileCheck::IsStateOfTitle(c.bytes, c.title, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

}  // namespace
