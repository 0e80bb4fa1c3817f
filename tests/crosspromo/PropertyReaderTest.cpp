/*
 * Checks how the promo data parser turns JSON members into strings, integers, flags, lists and
 * objects, and which documents it refuses to parse. Most tests parse a small literal through Doc
 * and pass the result by pointer to the typed getters. Three outcomes are kept apart throughout: a
 * missing or null member gives the default or nothing, a readable one gives its value, and an
 * unreadable number or flag gives an error.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "crosspromo/VLQPromoDataParser.h"

namespace {

using Json = VLQPromoDataParser::Json;
using P = VLQPromoDataParser;

// A text that does not parse fails the test but does not stop it; the caller goes on with a null
// document.
Json Doc(const char* text) {
    auto doc = P::ParseJson(text);
    EXPECT_TRUE(doc) << text;
    return doc.value_or(Json());
}

TEST(PropertyReaderTest, ThePlatformNameComesFirstUnlessItIsNull) {
    struct Case {
        const char* doc;
        // No value means that the getter finds neither form of the name, or only null.
        std::optional<std::string> url;
    } cases[] = {
        {R"({"url-android": "A", "url": "B"})", "A"},
        {R"({"url-android": null, "url": "B"})", "B"},
        {R"({"url-android": "A"})", "A"},
        {R"({"url": "B"})", "B"},
        {R"({"url": null})", std::nullopt},
        {R"({"URL": "B", "Url-android": "A"})", std::nullopt},  // keys are case-sensitive
        {R"({"url-ios": "C"})", std::nullopt},
        {R"(["url", "B"])", std::nullopt},  // no object: no members
    };
    for (const auto& c : cases) {
        const Json doc = Doc(c.doc);
        EXPECT_EQ(P::GetPropertyAsString(&doc, "url"), c.url) << c.doc;
    }
    // Walking the keys shows the forms as they are written.
    const Json onlyPlatform = Doc(R"({"url-android": "A"})");
    // One key, still under its written name: the platform form is resolved at lookup and not by
    // renaming or adding members while parsing.
    EXPECT_EQ(onlyPlatform.size(), 1u);
    EXPECT_EQ(onlyPlatform.begin().key(), "url-android");
    EXPECT_EQ(P::FindProperty(nullptr, "url"), nullptr);
    // A null object pointer counts as an object without members, so the default comes back and not
    // an error.
    EXPECT_EQ(P::GetPropertyAsInt(nullptr, "width", 7).value(), 7);
}

TEST(PropertyReaderTest, FlagsAndIntegersAreReadFromTheirTextFormOrAreFormatErrors) {
    struct Case {
        const char* value;             // the member "v", as JSON
        std::optional<int32_t> asInt;  // none: a format error
    } cases[] = {
        {"1", 1},
        {R"("1")", 1},
        {"0", 0},
        {"300.0", 300},
        {R"("  -42 ")", -42},
        {R"("+7")", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483648},
        {"2147483648", std::nullopt},
        {"1.5", std::nullopt},
        {R"("wide")", std::nullopt},
        {R"("")", std::nullopt},
        {R"("1 2")", std::nullopt},
        {"true", std::nullopt},
        {"false", std::nullopt},
        {"[1]", std::nullopt},
        {R"({"a": 1})", std::nullopt},
    };
    for (const auto& c : cases) {
        // The value is pasted in as raw JSON, so 1 gives {"v": 1} while the quoted case gives
        // {"v": "1"}.
        const Json doc = Doc((std::string(R"({"v": )") + c.value + "}").c_str());
        // The default 99 must not surface for a member that is present but unreadable: "wide" has
        // to be an error.
        auto n = P::GetPropertyAsInt(&doc, "v", 99);
        auto b = P::GetPropertyAsBool(&doc, "v", false);
        EXPECT_EQ(n.ok(), c.asInt.has_value()) << c.value << ": " << n.error();
        // Flags follow the integer rules, so 300.0 reads as true, while the JSON literals true and
        // false are errors, as they are for integers.
        EXPECT_EQ(b.ok(), c.asInt.has_value()) << c.value;
        if (c.asInt && n.ok()) {
            EXPECT_EQ(n.value(), *c.asInt) << c.value;
            EXPECT_EQ(b.value(), *c.asInt != 0) << c.value;
        }
        if (!n.ok()) {
            // The message has to name the member in quotes, so that a bad document can be traced
            // to its field.
            EXPECT_NE(n.error().find("\"v\""), std::string::npos) << n.error();
        }
    }
    const Json none = Doc(R"({"other": 1, "v": null})");
    EXPECT_EQ(P::GetPropertyAsInt(&none, "v", 5).value(), 5);
    EXPECT_TRUE(P::GetPropertyAsBool(&none, "enabled", true).value());
    EXPECT_FALSE(P::GetPropertyAsBool(&none, "enabled", false).value());
}

TEST(PropertyReaderTest, TextFormsListsAndObjects) {
    const Json doc = Doc(R"({"n": 12, "f": 300.0, "half": 1.5, "big": 1e21, "t": true,
        "s": "x", "ads": {"a": 1}, "list": [], "obj": {"k": "v"}})");
    EXPECT_EQ(P::GetPropertyAsString(&doc, "n"), "12");
    // A whole number loses its fraction in text form, while 1.5 keeps it.
    EXPECT_EQ(P::GetPropertyAsString(&doc, "f"), "300");
    EXPECT_EQ(P::GetPropertyAsString(&doc, "half"), "1.5");
    EXPECT_EQ(P::GetPropertyAsString(&doc, "big"), "1e+21");
    EXPECT_EQ(P::GetPropertyAsString(&doc, "t"), "true");
    EXPECT_EQ(P::GetPropertyAsString(&doc, "s"), "x");
    EXPECT_EQ(P::GetPropertyAsString(&doc, "obj"), std::nullopt);
    EXPECT_EQ(P::GetPropertyAsObjList(&doc, "ads"), nullptr) << "an object read as a list";
    // An empty list is a real result and differs from the null pointer that a member of another
    // kind gives.
    ASSERT_NE(P::GetPropertyAsObjList(&doc, "list"), nullptr);
    EXPECT_TRUE(P::GetPropertyAsObjList(&doc, "list")->empty());
    EXPECT_EQ(P::GetPropertyAsDic(&doc, "list"), nullptr);
    ASSERT_NE(P::GetPropertyAsDic(&doc, "obj"), nullptr);
    EXPECT_EQ(P::GetPropertyAsString(P::GetPropertyAsDic(&doc, "obj"), "k"), "v");
}

TEST(PropertyReaderTest, DocumentsOverTheCapsAreNoJson) {
    EXPECT_FALSE(P::ParseJson("{\"a\": "));
    // One level over the cap fails and exactly the cap passes, which pins the limit from both
    // sides.
    EXPECT_FALSE(
        P::ParseJson(std::string(P::kMaxDepth + 1, '[') + std::string(P::kMaxDepth + 1, ']')));
    EXPECT_TRUE(P::ParseJson(std::string(P::kMaxDepth, '[') + std::string(P::kMaxDepth, ']')));
    // Depth counts structure only; brackets inside a string must not add to it.
    EXPECT_TRUE(P::ParseJson(R"({"brackets in text": "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})"));
    // The two quotes bring this otherwise valid string to two bytes over the size cap.
    EXPECT_FALSE(P::ParseJson("\"" + std::string(P::kMaxDocumentBytes, 'x') + "\""));
}

}  // namespace
