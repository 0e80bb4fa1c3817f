/*
 * Two small components act as they start up: one blanks and centres the text beside it, the other
 * makes itself the one that ESV2() returns.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "framework/BuildVersion.h"
#include "framework/EventSystemV2.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

class SmallComponentsTest : public vh::test::WorldTest {};

TEST_F(SmallComponentsTest, VersionLabelIsClearedAndCentred) {
    auto* label = GameObject::Create("version");
    auto* text = label->AddComponent<Text>();
    // Starts non-empty so that the clearing can be seen.
    text->text = "v1.2.3";
    label->AddComponent<buildVersion>();
    Step();
    EXPECT_EQ(text->text, "");
    EXPECT_EQ(text->alignment, TextAnchor::MiddleCenter);
}

TEST_F(SmallComponentsTest, EventSystemRemembersTheLastWoken) {
    EXPECT_EQ(EventSystemV2::ESV2(), nullptr);
    auto* a = GameObject::Create("es1")->AddComponent<EventSystemV2>();
    EXPECT_EQ(EventSystemV2::ESV2(), a);
    auto* b = GameObject::Create("es2")->AddComponent<EventSystemV2>();
    EXPECT_EQ(EventSystemV2::ESV2(), b);
    world().Destroy(b->gameObject());
    Step();
    // The first component is still alive, but the reference does not fall back to it.
    EXPECT_EQ(EventSystemV2::ESV2(), nullptr);
}

}  // namespace
