/*
 * Compares drawn frames with stored PNG files and gives tests a world in which to build and draw
 * UI. A test sets the screen size, builds objects with the RenderTest helpers, calls Render, and
 * then passes the frame to MatchesGolden or probes single pixels with Px. Px and the statistics
 * read the fixture's one renderer, so they show the last Render and not later changes to the
 * objects. One environment variable switches MatchesGolden from comparing to overwriting the
 * stored image.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/gfx/ImageConversion.h"
#include "engine/gfx/Texture2D.h"
#include "engine/gfx/render/SoftwareRenderer.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/support/WorldFixture.h"

namespace vh::test {

// Golden images live in tests/engine/render/golden. A frame matches its golden when no more
// than 0.2% of the pixels differ by more than 16 in a channel and the mean difference stays
// under 0.75 (FreeType's anti-aliasing moves a little between versions).
// Regenerate them with:  VH_UPDATE_GOLDEN=1 build/bin/engine_render_tests
// then look at the new files before committing them. A failing comparison writes what was
// drawn into the build folder (RENDER_ACTUAL_DIR) as <name>.actual.png.
inline std::filesystem::path GoldenPath(const std::string& name) {
    return std::filesystem::path(RENDER_GOLDEN_DIR) / (name + ".png");
}

inline ::testing::AssertionResult MatchesGolden(const engine::Texture2D& frame,
                                                const std::string& name) {
    const auto path = GoldenPath(name);
    const char* update = std::getenv("VH_UPDATE_GOLDEN");
    // Unset, empty and "0" all mean compare. Any other value overwrites the golden and reports
    // success without comparing anything.
    if (update && *update && std::string(update) != "0") {
        if (!engine::Files::WriteAtomic(path, frame.EncodeToPNG()))
            return ::testing::AssertionFailure() << "could not write " << path;
        return ::testing::AssertionSuccess() << "golden written: " << path;
    }
    auto bytes = engine::Files::ReadAll(path);
    if (!bytes)
        return ::testing::AssertionFailure()
               << "no golden " << path << " (VH_UPDATE_GOLDEN=1 writes it)";
    auto golden = engine::ImageConversion::Decode(*bytes);
    if (!golden) return ::testing::AssertionFailure() << "golden " << path << " does not decode";
    // Shared by the size and the pixel checks, so that both leave the drawn frame on disk to look
    // at.
    auto fail = [&](const std::string& why) {
        const auto out = std::filesystem::path(RENDER_ACTUAL_DIR) / (name + ".actual.png");
        engine::Files::WriteAtomic(out, frame.EncodeToPNG());
        return ::testing::AssertionFailure()
               << name << ": " << why << " (drawn frame: " << out.string() << ")";
    };
    // Must come before the pixel loop, which indexes the golden's pixels with the frame's width
    // and height.
    if (golden->width != frame.width() || golden->height != frame.height())
        return fail("size " + std::to_string(frame.width()) + "x" + std::to_string(frame.height()) +
                    " but the golden is " + std::to_string(golden->width) + "x" +
                    std::to_string(golden->height));
    const auto& a = frame.GetRawTextureData();
    // The golden may be stored with or without alpha, so its stride is 4 or 3 bytes, while the
    // frame is always stepped by 4. Alpha is not compared.
    const int gb = golden->format == engine::TextureFormat::RGBA32 ? 4 : 3;
    size_t off = 0, n = static_cast<size_t>(frame.width()) * frame.height();
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        // The worst channel decides whether the pixel counts as off, so a pixel counts once at
        // most; the sum takes in all three channels.
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            int d = std::abs(int(a[i * 4 + c]) - int(golden->pixels[i * gb + c]));
            worst = std::max(worst, d);
            sum += d;
        }
        if (worst > 16) ++off;
    }
    double mean = sum / (n * 3.0);
    // The first test is 0.2% in whole numbers: of 921600 pixels 1843 may be off (921500), but 1844
    // fail (922000). The mean catches faint changes over the whole frame: every channel off by 1
    // gives a mean of 1 and fails, though no pixel is off by more than 16.
    if (off * 500 > n || mean > 0.75)
        return fail(std::to_string(off) + " of " + std::to_string(n) +
                    " pixels differ, mean difference " + std::to_string(mean));
    return ::testing::AssertionSuccess();
}

// A world with a screen size and helpers for UI objects.
class RenderTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        SetScreen(1280, 720);
    }
    // Tests that need another size call this in their body, which runs after SetUp.
    void SetScreen(int w, int h) { engine::Screen::SetSize(w, h); }

    // Inside the fixture and its subclasses this name hides the engine::Canvas type, so the
    // component has to be written with its namespace there.
    engine::GameObject* Canvas(const std::string& name, int order = 0) {
        auto* go = engine::GameObject::Create(name);
        go->AddComponent<engine::Canvas>()->sortingOrder = order;
        return go;
    }
    // With the default anchors pos is the offset between the centres: a 40 x 40 box at (0, 0) in a
    // 100 x 100 canvas covers pixels 30 to 69.
    engine::GameObject* Box(const std::string& name, engine::GameObject* parent,
                            engine::Vector2 size, engine::Vector2 pos = {0, 0}) {
        auto* go = engine::GameObject::Create(name, parent);
        go->rect().sizeDelta = size;
        go->rect().anchoredPosition = pos;
        return go;
    }
    // Stretched over the parent.
    engine::GameObject* Fill(const std::string& name, engine::GameObject* parent) {
        auto* go = engine::GameObject::Create(name, parent);
        go->rect().anchorMin = {0, 0};
        go->rect().anchorMax = {1, 1};
        // sizeDelta is added to the span of the anchors, so zero gives exactly the parent's size.
        go->rect().sizeDelta = {0, 0};
        return go;
    }
    engine::Image* ColorBox(engine::GameObject* parent, engine::Vector2 size, engine::Vector2 pos,
                            engine::Color c) {
        auto* im = Box("box", parent, size, pos)->AddComponent<engine::Image>();
        im->color = c;
        return im;
    }
    engine::Text* Label(engine::GameObject* parent, engine::Vector2 size, engine::Vector2 pos,
                        const std::string& text, int fontSize,
                        engine::TextAnchor anchor = engine::TextAnchor::MiddleCenter) {
        auto* t = Box("label", parent, size, pos)->AddComponent<engine::Text>();
        t->text = text;
        t->fontSize = fontSize;
        t->alignment = anchor;
        return t;
    }

    const engine::Texture2D& Render() {
        // The world advances one step before each drawing, so a test can change its objects and
        // simply call Render again.
        Step();
        return renderer_.Render();
    }
    // Row 0 is the bottom of the screen. Nothing is drawn here, so call Render first.
    engine::Color32 Px(int x, int y) const { return renderer_.frame().GetPixel32(x, y); }

    engine::SoftwareRenderer renderer_;
};

// Each channel may differ by tol inclusive, which leaves room for rounding in blends. Alpha is
// ignored; use EXPECT_EQ where it matters.
inline bool Near(engine::Color32 a, engine::Color32 b, int tol = 2) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

}  // namespace vh::test

namespace engine {
// Lets GoogleTest print colours in failure messages; it is found by argument-dependent lookup
// because it sits in the namespace of Color32. The casts make byte channels print as numbers and
// not as characters.
inline std::ostream& operator<<(std::ostream& os, const Color32& c) {
    return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
}  // namespace engine
