/*
 * Covers four small helpers that do not depend on each other: an event emitter, a smoothed 2D
 * camera follower, a parser from names to enumeration members and the date formats. The emitter,
 * parser and date tests call their helper directly, while the camera tests need a world whose
 * frames they step. Two enumerations called EColor are declared first, for the parser to keep
 * apart.
 */
#include <gtest/gtest.h>

#include <any>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Transform.h"
#include "tests/support/WorldFixture.h"
#include "toolkit/EnumParser.h"
#include "toolkit/MyCameraFollow2D.h"
#include "toolkit/MyEventEmitter.h"
#include "toolkit/TimeUtils.h"

// Two enumerations with the same simple name and their members in swapped order.
namespace first_kit {
enum class EColor { Red, Green };
inline constexpr std::array<EnumMember<EColor>, 2> kColors{
    {{"Red", EColor::Red}, {"Green", EColor::Green}}};
// The parameter has no name because only its type matters: argument-dependent lookup finds the
// function in the enumeration's own namespace. The span stays valid after the call, since the
// array has static lifetime.
constexpr std::span<const EnumMember<EColor>> EnumMembers(EColor) {
    return kColors;
}
}  // namespace first_kit

namespace second_kit {
// Green is 0 and Red is 1 here, the reverse of first_kit. A cache keyed by the bare name EColor
// would therefore mix the two up. Blue exists only here.
enum class EColor { Green, Red, Blue };
inline constexpr std::array<EnumMember<EColor>, 3> kColors{
    {{"Green", EColor::Green}, {"Red", EColor::Red}, {"Blue", EColor::Blue}}};
constexpr std::span<const EnumMember<EColor>> EnumMembers(EColor) {
    return kColors;
}
}  // namespace second_kit

namespace {

// ---- event emitter

TEST(EmitterTest, EmitCallsInOrderOverTheListAsItStoodAndTwiceForADoubleRegistration) {
    MyEventEmitter emitter;
    std::vector<std::string> calls;
    auto a = MyEventEmitter::MakeCallback(
        [&](const std::any& v) { calls.push_back("a" + std::to_string(std::any_cast<int>(v))); });
    MyEventEmitter::Callback late =
        MyEventEmitter::MakeCallback([&](const std::any&) { calls.push_back("late"); });
    MyEventEmitter::Callback b;
    b = MyEventEmitter::MakeCallback([&](const std::any&) {
        calls.push_back("b");
        emitter.Register(1, late);  // from the next emit on
        emitter.Unregister(1, a);   // a's second registration still runs in this emit
    });
    emitter.Register(1, a);
    emitter.Register(1, b);
    emitter.Register(1, a);

    // The list is a, b, a when the emit begins, and that copy is run to its end. Meanwhile b
    // appends late and removes the first a, which leaves b, a, late for the next emit.
    emitter.Emit(1, 7);
    EXPECT_EQ(calls, (std::vector<std::string>{"a7", "b", "a7"}));
    calls.clear();
    emitter.Emit(1, 8);  // a once (one occurrence removed), b, late; b adds late again
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "a8", "late"}));

    calls.clear();
    // The second emit changed the list to b, late, late. Calls on the unknown id 2 do nothing, and
    // Unregister without a callback then removes the whole list of id 1.
    emitter.Emit(2, 0);  // no such id
    emitter.Unregister(2, a);
    emitter.Unregister(1);
    emitter.Emit(1, 9);
    EXPECT_TRUE(calls.empty());
}

TEST(EmitterTest, ACallbackMayClearTheEmitterDuringAnEmit) {
    MyEventEmitter emitter;
    int runs = 0;
    auto clear = MyEventEmitter::MakeCallback([&](const std::any&) {
        ++runs;
        emitter.UnregisterAll();
    });
    auto after = MyEventEmitter::MakeCallback([&](const std::any&) { ++runs; });
    emitter.Register(3, clear);
    emitter.Register(3, after);
    emitter.Emit(3, std::string("x"));
    // The first callback empties the emitter, yet the second still runs because the emit works on
    // the list as it stood. The next emit finds nothing, so the count stays at 2.
    EXPECT_EQ(runs, 2);
    emitter.Emit(3, {});
    EXPECT_EQ(runs, 2);
}

// ---- camera follower

class CameraFollowTest : public vh::test::WorldTest {
protected:
    // The follower sits on the camera's own object and has no target yet; each test sets one if it
    // needs it.
    void SetUp() override {
        WorldTest::SetUp();
        auto* cameraObject = engine::GameObject::Create("Main Camera");
        camera = cameraObject->AddComponent<engine::Camera>();
        camera->SetPosition({0, 0, -10});
        follow = cameraObject->AddComponent<MyCameraFollow2D>();
        target = engine::GameObject::Create("Target");
    }
    engine::Camera* camera = nullptr;
    MyCameraFollow2D* follow = nullptr;
    engine::GameObject* target = nullptr;
};

TEST_F(CameraFollowTest, WithoutATargetNothingMoves) {
    engine::SetWorldPosition(*target, {3, 4, 0});
    Step(30);
    EXPECT_EQ(camera->position(), (engine::Vector3{0, 0, -10}));
}

TEST_F(CameraFollowTest, FollowsSmoothlyWithoutOvershootKeepingItsZ) {
    follow->mTarget = target;
    engine::SetWorldPosition(*target, {3, -2, 5});
    // Zero is the camera's starting x, so the first pass already checks that it does not move
    // backwards.
    float last = 0;
    for (int i = 0; i < 60; ++i) {
        Step();
        const auto p = camera->position();
        EXPECT_GE(p.x, last);  // approaches from one side only
        EXPECT_LE(p.x, 3.0f);
        EXPECT_GE(p.y, -2.0f);
        // The target's z is 5, but only x and y are followed; the camera keeps its -10.
        EXPECT_EQ(p.z, -10.0f);
        last = p.x;
    }
    EXPECT_NEAR(camera->position().x, 3.0f, 1e-3);
    EXPECT_NEAR(camera->position().y, -2.0f, 1e-3);
    // The camera's view follows its position.
    EXPECT_NEAR(
        camera->ScreenToWorldPoint({camera->pixelWidth() * 0.5f, camera->pixelHeight() * 0.5f, 0})
            .x,
        3.0f, 1e-3);
}

TEST_F(CameraFollowTest, ABoundStopsTheCameraAndKeepsItsSpeed) {
    follow->mTarget = target;
    follow->mIsBound = true;
    engine::SetWorldPosition(*target, {50, -40, 0});
    Step(120);
    // The target at 50, -40 lies far outside, so the camera rests on the limits of 10 and -5.
    EXPECT_EQ(camera->position(), (engine::Vector3{10, -5, -10}));
    // The clamp does not reset the smoothing: the speed still points at the target.
    EXPECT_GT(follow->mVelocity.x, 0.0f);
    EXPECT_LT(follow->mVelocity.y, 0.0f);

    follow->mIsBound = false;
    Step();
    EXPECT_GT(camera->position().x, 10.5f);  // moves on at once with the speed it kept
    EXPECT_LT(camera->position().y, -5.5f);
}

// ---- enumeration parser

TEST(EnumParserTest, SameNamedEnumerationsStayApartAndKeysAreExact) {
    EXPECT_EQ(EnumParser::ConvertToEnum<first_kit::EColor>("Red"), first_kit::EColor::Red);
    EXPECT_EQ(EnumParser::ConvertToEnum<second_kit::EColor>("Red"), second_kit::EColor::Red);
    EXPECT_EQ(EnumParser::ConvertToEnum<first_kit::EColor>("Green"), first_kit::EColor::Green);
    EXPECT_EQ(EnumParser::ConvertToEnum<second_kit::EColor>("Green"), second_kit::EColor::Green);
    // Again, now from the cache.
    EXPECT_EQ(EnumParser::ConvertToEnum<first_kit::EColor>("Red"), first_kit::EColor::Red);
    EXPECT_EQ(EnumParser::ConvertToEnum<second_kit::EColor>("Red"), second_kit::EColor::Red);

    // Taken after the four members above were converted. The failed keys must not raise it, so
    // failures are not cached, and Blue then adds exactly one.
    const size_t cached = EnumParser::CachedCount();
    // A key in another case fails, even after the member was converted; unknown keys too.
    EXPECT_FALSE(EnumParser::ConvertToEnum<first_kit::EColor>("red"));
    EXPECT_FALSE(EnumParser::ConvertToEnum<first_kit::EColor>("Blue"));
    EXPECT_FALSE(EnumParser::ConvertToEnum<second_kit::EColor>(""));
    EXPECT_EQ(EnumParser::CachedCount(), cached);
    EXPECT_EQ(EnumParser::ConvertToEnum<second_kit::EColor>("Blue"), second_kit::EColor::Blue);
    EXPECT_EQ(EnumParser::CachedCount(), cached + 1);
}

// ---- date formats

TEST(TimeUtilsTest, InvariantFormatsPadEveryFieldButTheYear) {
    const DateTime at = DateTime::FromParts(2024, 3, 5, 14, 7, 9);
    EXPECT_EQ(TimeUtils::ParseFormatForSave(at), "2024_03_05_14_07_09");
    // The day comes before the month, and the hour runs to 24. In the free format below, MM is the
    // month, 03, and mm the minute, 07.
    EXPECT_EQ(TimeUtils::ParseDate(at), "05/03/2024");
    EXPECT_EQ(TimeUtils::ParseTime(at), "14:07:09");
    EXPECT_EQ(TimeUtils::ParseFormat(at, "yyyy-MM-dd HH:mm"), "2024-03-05 14:07");
    // A year below 1000 is filled up to four digits, so 987 becomes 0987, and midnight is written
    // as 00.
    const DateTime early = DateTime::FromParts(987, 12, 31, 0, 0, 0);
    EXPECT_EQ(TimeUtils::ParseFormatForSave(early), "0987_12_31_00_00_00");
}

}  // namespace
