/*
 * Checks helpers that need little or no scene: file digests, object lookups, text macros, list
 * parsing, placeholder formatting, worker threads and two logging classes. Cases that write files
 * or create game objects use the WorldTest fixture, and the others run as plain tests. The hash
 * and parsing helpers report failure through an empty optional, so a good input is unwrapped and
 * compared while a bad one is expected to be false. The last test works on static logger state,
 * which it resets between steps.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "framework/CorvaneDebug.h"
#include "framework/MyLogger.h"
#include "framework/MyUtilities.h"
#include "framework/StringFormat.h"
#include "tests/support/WorldFixture.h"

using MyClasses::MyUtilities;
using namespace engine;

namespace {

class UtilitiesTest : public vh::test::WorldTest {};

TEST_F(UtilitiesTest, FileDigestsInTheirForms) {
    auto empty = Files::Data("empty.bin");
    ASSERT_TRUE(Files::WriteAtomic(empty, std::string()));
    // An empty file is a valid input with a digest of its own, unlike the missing file below,
    // which yields no value. The value_or("") turns a failed read into a plain mismatch instead of
    // an exception.
    EXPECT_EQ(MyUtilities::HashMD5Hex(empty.string()).value_or(""),
              "D41D8CD98F00B204E9800998ECF8427E");
    auto abc = Files::Data("abc.bin");
    ASSERT_TRUE(Files::WriteAtomic(abc, std::string("abc")));
    EXPECT_EQ(MyUtilities::HashMD5(abc.string()).value_or(""),
              "90-01-50-98-3C-D2-4F-B0-D6-96-3F-7D-28-E1-7F-72");
    EXPECT_EQ(MyUtilities::HashSHA1Hex(abc.string()).value_or(""),
              "A9993E364706816ABA3E25717850C26C9CD0D89D");
    // A SHA-1 digest has 20 bytes, so the dashed form is 20 x 2 digits plus 19 dashes, 59
    // characters.
    EXPECT_EQ(MyUtilities::HashSHA1(abc.string()).value_or("").size(), 59u);
    EXPECT_FALSE(MyUtilities::HashMD5Hex(Files::Data("missing").string()));
    EXPECT_FALSE(MyUtilities::HashSHA1(Files::Data("missing").string()));
}

TEST_F(UtilitiesTest, SceneTreeLookups) {
    auto* root = GameObject::Create("Canvas");
    auto* first = GameObject::Create("first", root);
    auto* deep = GameObject::Create("target", first);
    auto* second = GameObject::Create("target", root);
    // The inactive object serves two checks: FindChildObject must still return it, while
    // FindActiveChildObjects must leave it out.
    second->SetActive(false);
    EXPECT_EQ(MyUtilities::FindRootObject("Canvas"), root);
    EXPECT_EQ(MyUtilities::FindRootObject("first"), nullptr);
    EXPECT_EQ(MyUtilities::FindObject(root, "target"), deep) << "depth first, in child order";
    // Looks at direct children only. The "target" under "first" comes earlier in depth-first order
    // but is a grandchild of root, so the result differs from the line above.
    EXPECT_EQ(MyUtilities::FindChildObject(root, "target"), second);
    EXPECT_EQ(MyUtilities::FindObject(nullptr, "target"), nullptr);
    EXPECT_EQ(MyUtilities::FindActiveChildObjects(root), std::vector<GameObject*>{first});
}

TEST(TextUtilitiesTest, Macros) {
    // The value of "loop" contains its own macro twice, so replacing in already replaced text
    // doubles the macros on each pass (1, 2, 4 and so on) and needs a limit to end.
    std::map<std::string, std::string> map{{"name", "Ana"}, {"loop", "{loop}{loop}"}};
    EXPECT_EQ(MyUtilities::ReplaceTextMacros("Hi {name}, {age}!", map), "Hi Ana, [age_missing]!");
    EXPECT_EQ(MyUtilities::ReplaceTextMacros("no macros", map), "no macros");
    EXPECT_EQ(MyUtilities::ReplaceTextMacros("{name}{name}", map), "AnaAna");
    std::string looped = MyUtilities::ReplaceTextMacros("x {loop}", map);  // ends, however long
    EXPECT_EQ(looped.rfind("x ", 0), 0u);
}

TEST(TextUtilitiesTest, QuotesWhitespaceAndLists) {
    EXPECT_EQ(MyUtilities::RemoveQuotationMarks("\"a b\""), "a b");
    // A lone quotation mark is both the first and the last character, so a check of the two ends
    // alone would strip it. Text is unwrapped only when it has a separate mark at each end.
    EXPECT_EQ(MyUtilities::RemoveQuotationMarks("\""), "\"");
    EXPECT_EQ(MyUtilities::RemoveQuotationMarks("\"a"), "\"a");
    // Runs of two or more spaces or tabs become one space, while the single tab and the line break
    // stay as they are.
    EXPECT_EQ(MyUtilities::NormalizeWhitespaces("a  b\t\tc\nd\te"), "a b c\nd\te");
    EXPECT_EQ(MyUtilities::ConvertArrayIntToString({1, 2, 3}, ';'), "1;2;3");
    EXPECT_EQ(MyUtilities::ConvertArrayIntToString({}, ';'), "");
    EXPECT_EQ(MyUtilities::ConvertArrayFloatToString({1.5f, 2}, ','), "1.5,2");
    EXPECT_EQ(MyUtilities::ConvertStringToArrayInt("1, 2,-3", ',').value(),
              (std::vector<int>{1, 2, -3}));
    EXPECT_FALSE(MyUtilities::ConvertStringToArrayInt("1,x", ','));
    // 300 does not fit in a byte. The whole list is refused instead of wrapping the item to 44.
    EXPECT_FALSE(MyUtilities::ConvertStringToArrayByte("1,300", ','));
    EXPECT_EQ(MyUtilities::ConvertStringToVector3("1;2;3", ';').value(), (Vector3{1, 2, 3}));
    EXPECT_FALSE(MyUtilities::ConvertStringToVector2("1", ';'));
    auto v2 = MyUtilities::ConvertStringToArrayVector2("1:2|3:4", '|', ':').value();
    EXPECT_EQ(v2.size(), 2u);
    EXPECT_EQ(v2[1], (Vector2{3, 4}));
}

TEST(TextUtilitiesTest, SwapWithItselfKeepsTheValue) {
    int a = 5, b = 9;
    MyUtilities::Swap(a, b);
    EXPECT_EQ(a, 9);
    EXPECT_EQ(b, 5);
    // Both references name the same variable here. A swap done by arithmetic or exclusive-or
    // without a temporary would leave 0.
    MyUtilities::Swap(a, a);
    EXPECT_EQ(a, 9);
}

TEST(TextUtilitiesTest, WorkerThreadsRunJobThenCallbackAndAreJoined) {
    std::atomic<int> order{0};
    int jobAt = 0, cbAt = 0;
    // Both lambdas write to locals by reference, so JoinThreads must return before the values are
    // read or the test ends. The shared counter hands 1 to whichever runs first, which makes the
    // order visible.
    MyUtilities::StartThread([&] { jobAt = ++order; }, [&] { cbAt = ++order; });
    MyUtilities::JoinThreads();
    EXPECT_EQ(jobAt, 1);
    EXPECT_EQ(cbAt, 2);
}

TEST(StringFormatTest, PlaceholdersAndMalformedFormats) {
    struct Case {
        const char* fmt;
        const char* out;
    } cases[] = {{"{0} of {1}", "3 of 7"},
                 {"{1}{0}", "73"},
                 {"{{0}} {0}", "{0} 3"},
                 {"{0:00}s", "3s"},
                 {"{2}", "{2}"},
                 {"{x}", "{x}"},
                 {"open {", "open {"},
                 {"close }", "close }"},
                 {"}}", "}"},
                 {"{99999999999}", "{99999999999}"}};
    // Each format gets the arguments 3 and "7". Doubled braces are literal, so "{{0}} {0}" gives
    // "{0} 3", and a format after a colon is dropped. An index without an argument, even one too
    // large for an int, leaves its placeholder as typed.
    for (auto& c : cases) EXPECT_EQ(StringFormat(c.fmt, 3, "7"), c.out) << c.fmt;
    EXPECT_EQ(StringFormat("{0}", true), "True");
}

TEST(LoggingTest, FacadeWritesNothingAndNeverFailsFromAnyThread) {
    EXPECT_FALSE(CorvaneDebug::ignoreUntaggedLogs());
    const char* nullText = nullptr;
    // The calls pass a null text, a format with more placeholders than arguments and a lone brace.
    // An exception leaving a thread function would end the whole process, so reaching join() is
    // the actual check.
    std::thread t([&] {
        CorvaneDebug::Log(nullText);
        CorvaneDebug::LogFormat("{0} {1}", 1);
        CorvaneDebug::LogError("ACCOUNT", "x", 3);
        CorvaneDebug::LogWarningFormat("{", nullText);
    });
    t.join();
    CorvaneDebug::Initialise();
    EXPECT_EQ(CorvaneDebug::CountryCode(), "US");
}

TEST(LoggingTest, OlderLoggerForwardsOnlyItsTagsWhileEnabled) {
    using MyClasses::MyLogger;
    EnableDebugLog button;
    // The presses add up: logging is on after 7, off after the 8th, and on again after six more, 7
    // + 1 + 6 = 14.
    for (int i = 0; i < 7; ++i) button.OnClick();
    EXPECT_TRUE(MyLogger::ENABLE_LOG);
    button.OnClick();
    EXPECT_FALSE(MyLogger::ENABLE_LOG);
    for (int i = 0; i < 6; ++i) button.OnClick();
    EXPECT_TRUE(MyLogger::ENABLE_LOG) << "the 14th press";
    MyLogger::lastForwarded.reset();
    MyLogger::Log(std::string("Control"), "pressed");
    EXPECT_EQ(MyLogger::lastForwarded.value_or(""), "[Control] pressed");
    // The last forwarded text is static and would still hold the "Control" line, so it is cleared
    // before checking that the "ACCOUNT" tag forwards nothing.
    MyLogger::lastForwarded.reset();
    MyLogger::Log(std::string("ACCOUNT"), "nope");
    EXPECT_FALSE(MyLogger::lastForwarded);
    MyLogger::Log(std::nullopt, "untagged");
    EXPECT_EQ(MyLogger::lastForwarded.value_or(""), "[null] untagged");
    // The flag outlives this test, so it is switched off for the tests that run later in the same
    // process.
    MyLogger::ENABLE_LOG = false;
}

}  // namespace
