/*
 * Checks the two components that write localised text into a Text label. MyLocalization uses the
 * label's initial text as its key, while LocalizedText carries the key in a field. Both write when
 * the object wakes, but MyLocalization is registered for later refreshes only when it starts, so
 * those tests step the world first. The fixture resets the static manager around each test and
 * supplies small tables before any label is built.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/io/Resources.h"
#include "engine/ui/Text.h"
#include "framework/CorvaneLocalizationMng.h"
#include "framework/LocalizedText.h"
#include "framework/MyLocalization.h"
#include "framework/MyLocalizationManager.h"
#include "tests/support/WorldFixture.h"

namespace {

// The first row names the languages and the first column holds the keys. The English cell of _PLAY
// has spaces at both ends to show which case modes trim, and _LANG has a non-ASCII letter to test
// case conversion.
const char* kTable =
    "KEY,English,French,Italian,German,Spanish,Br_Portuguese,Russian\n"
    "_PLAY,  Play now ,Jouer,Gioca,Spielen,Jugar,Jogar,Играть\n"
    "_LANG,Français,Français,Francese,Französisch,Francés,Francês,Французский\n";

class LabelComponentsTest : public vh::test::WorldTest {
protected:
    // The reset drops whatever table an earlier test loaded. Both overrides must be in place
    // before the first label wakes, as waking looks its key up.
    void SetUp() override {
        WorldTest::SetUp();
        MyLocalizationManager::ResetForTesting();
        engine::Resources::Override("Configs/LOCALIZATION", kTable);
        engine::Resources::Override(
            "Configs/CorvaneLocalization",
            R"({"corvane":[{"ID":"_CORE","English":"core text","French":"texte"}]})");
    }
    void TearDown() override {
        // Done before the base class tears down, so the static manager lets go of its labels while
        // their world still exists.
        MyLocalizationManager::ResetForTesting();
        WorldTest::TearDown();
    }
    // A label built as a template would place it, localised when it wakes.
    template <class C, class F>
    engine::Text* Label(const std::string& text, F configure) {
        // The text is set before the component is added, because MyLocalization reads it as its
        // key. Capturing by reference is fine, as the prefab is used up within this call.
        engine::Prefab p{"Label", [&](engine::GameObject& root) {
                             root.AddComponent<engine::Text>()->text = text;
                             configure(*root.AddComponent<C>());
                         }};
        return engine::Instantiate(p)->GetComponent<engine::Text>();
    }
};

// Default and Lower keep the cell's outer spaces, while Upper trims them: "  Play now " becomes
// "PLAY NOW" but lowers to "  play now ". Prefix and suffix are then put around the result, and an
// unknown key is shown as itself.
TEST_F(LabelComponentsTest, MyLocalizationTakesItsKeyFromTheLabelWithPrefixSuffixAndCase) {
    struct Case {
        TypeText type;
        const char* prefix;
        const char* suffix;
        const char* key;
        const char* shown;
    };
    const Case cases[] = {
        {TypeText::Default, "", "", "_PLAY", "  Play now "},
        {TypeText::Default, "> ", " <", "_PLAY", ">   Play now  <"},
        {TypeText::Upper, "", "", "_PLAY", "PLAY NOW"},
        {TypeText::Lower, "[", "]", "_PLAY", "[  play now ]"},
        {TypeText::Upper, "", "", "_LANG", "FRANÇAIS"},
        {TypeText::Default, "", "", "_MISSING", "_MISSING"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        auto* label = Label<MyLocalization>(c.key, [&](MyLocalization& m) {
            m.typeText = c.type;
            m.mPrefix = c.prefix;
            m.mSuffix = c.suffix;
        });
        EXPECT_EQ(label->text, c.shown);
        // The label's text has been overwritten by now, so the key must have been saved for later
        // lookups.
        EXPECT_EQ(label->GetComponent<MyLocalization>()->mKey, c.key);
    }
}

TEST_F(LabelComponentsTest, RefreshRelocalisesRegisteredActiveLabelsAndDropsDestroyedOnes) {
    auto* a = Label<MyLocalization>("_PLAY", [](MyLocalization&) {});
    auto* b = Label<MyLocalization>("_PLAY", [](MyLocalization&) {});
    Step();  // registered when they start
    // A marker text, so that any rewriting of the label becomes visible.
    a->text = "stale";
    b->text = "stale";
    b->gameObject()->SetActive(false);
    // This label is registered by the next step and then destroyed, so Refresh meets an entry
    // whose object is gone.
    auto* gone = Label<MyLocalization>("_PLAY", [](MyLocalization&) {});
    Step();
    world().Destroy(gone->gameObject());
    Step();
    MyLocalizationManager::Refresh();
    EXPECT_EQ(a->text, "  Play now ");
    // Inactive labels are passed over and keep their old text.
    EXPECT_EQ(b->text, "stale");
    // A later enabling does not localise again.
    b->gameObject()->SetActive(true);
    EXPECT_EQ(b->text, "stale");

    // SetKey only stores the new key; the label changes when Localize is called.
    a->GetComponent<MyLocalization>()->SetKey("_LANG");
    EXPECT_EQ(a->text, "  Play now ");
    a->GetComponent<MyLocalization>()->Localize();
    EXPECT_EQ(a->text, "Français");
}

TEST_F(LabelComponentsTest, LocalizedTextWritesItsKeysTextOnWake) {
    auto* label =
        Label<LocalizedText>("placeholder", [](LocalizedText& t) { t.keyValue = "_PLAY"; });
    EXPECT_EQ(label->text, "  Play now ");
    // An empty key leaves the label's own text untouched.
    auto* empty = Label<LocalizedText>("placeholder", [](LocalizedText&) {});
    EXPECT_EQ(empty->text, "placeholder");

    // Without a label of its own it does nothing.
    engine::Prefab bare{"Bare", [](engine::GameObject& root) {
                            root.AddComponent<LocalizedText>()->keyValue = "_PLAY";
                        }};
    // Waking without a Text beside it must not fail; the component's label pointer simply stays
    // null.
    auto* obj = engine::Instantiate(bare);
    EXPECT_FALSE(obj->GetComponent<LocalizedText>()->text);
}

}  // namespace
