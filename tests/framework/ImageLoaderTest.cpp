/*
 * Drives the path-keyed, reference-counted texture list behind MyImageLoader, along with the
 * controller sprite lists and the asset cache. A test places loaders through prefabs, steps the
 * world so that their loads run, then compares what the target shows with the list's counts. Each
 * loaded loader holds one reference on its path, and the texture is destroyed when the last one
 * goes. The list is static and outlives a single test, so checks are made against a baseline or on
 * paths whose references have been returned. Resources::Override puts small generated files in
 * place of packaged ones where a broken or exact input is needed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Prefab.h"
#include "engine/core/World.h"
#include "engine/gfx/ImageConversion.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Shader.h"
#include "engine/io/Resources.h"
#include "engine/ui/Image.h"
#include "framework/MyAssetManager.h"
#include "framework/MyImageController.h"
#include "framework/MyImageLoader.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

// Searches the static list and returns a pointer into it, so use the result at once: a later load
// or release may change the list.
const ExternalTexture* Entry(const std::string& path) {
    for (auto& e : MyImageLoader::m_TextureList)
        if (e.path == path) return &e;
    return nullptr;
}

// No entry and a count of zero both give 0. Tests that must show an entry was removed ask Entry
// for null instead.
int Count(const std::string& path) {
    const ExternalTexture* e = Entry(path);
    return e ? e->refCount : 0;
}

// Every pixel gets the same colour, so a test may sample any of them. A 4 by 2 image fills 4 * 2 *
// 4 = 32 bytes before encoding.
std::string Png(int w, int h, Color32 c) {
    // The cast comes first so that the whole product is computed in size_t rather than int.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r, px[i + 1] = c.g, px[i + 2] = c.b, px[i + 3] = c.a;
    }
    auto bytes = ImageConversion::EncodePNG(w, h, TextureFormat::RGBA32, px.data());
    // Built from a range, not a C string, because PNG data contains zero bytes that would
    // otherwise cut it short.
    return std::string(bytes.begin(), bytes.end());
}

class ImageLoaderTest : public vh::test::WorldTest {
protected:
    // A screen object with a loader as a template would place it.
    MyImageLoader* Loader(const std::string& path, LoaderType type = LoaderType::IMAGE,
                          bool needCall = false, bool nativeSize = false) {
        // The target component is added before the loader, so it is already on the object whenever
        // the loader looks for it. The settings are captured by value and written while the object
        // is being built, ahead of any load.
        Prefab p("loader", [=](GameObject& go) {
            if (type == LoaderType::IMAGE)
                go.AddComponent<Image>();
            else
                go.AddComponent<SpriteRenderer>();
            auto* l = go.AddComponent<MyImageLoader>();
            l->m_Type = type;
            l->m_Path = path;
            l->m_NeedCall = needCall;
            l->m_NativeSize = nativeSize;
        });
        // The world owns the object; the returned pointer is good until Kill.
        return world().Instantiate(p)->GetComponent<MyImageLoader>();
    }
    // Covers Image targets only and gives null when there is no image or no sprite. The shared
    // pointer keeps the texture object itself alive after the loaders release it, which lets a
    // test ask destroyed() afterwards.
    static std::shared_ptr<Texture2D> Shown(MyImageLoader* l) {
        return l->image && l->image->sprite ? l->image->sprite->texture() : nullptr;
    }
    // The step lets the destruction take effect, so that the loader has given back its reference
    // before the caller reads the counts.
    void Kill(MyImageLoader* l) {
        world().Destroy(l->gameObject());
        Step();
    }
};

// Follows one path's count through 2, 1 and removal. The texture must survive the first release
// and be destroyed at the second.
TEST_F(ImageLoaderTest, LoadersOfOnePathShareOneTextureUntilTheLastGoes) {
    auto* a = Loader("Cover/Cover1");
    auto* b = Loader("Cover/Cover1");
    Step();
    ASSERT_TRUE(a->m_Loaded);
    ASSERT_TRUE(b->m_Loaded);
    // Held here across both kills, so the later destroyed() checks read a live object.
    auto tex = Shown(a);
    ASSERT_TRUE(tex);
    EXPECT_EQ(Shown(b), tex);
    EXPECT_EQ(Count("Cover/Cover1"), 2);
    // Decoded from the packaged JPEG: named after the last path segment, clamped.
    EXPECT_EQ(tex->name, "Cover1");
    EXPECT_EQ(tex->wrapMode, TextureWrapMode::Clamp);
    EXPECT_EQ(tex->width(), 240);
    EXPECT_EQ(tex->height(), 320);
    // A whole-texture sprite with a centred pivot.
    auto sprite = a->image->sprite;
    EXPECT_EQ(sprite->rect().width, 240);
    EXPECT_EQ(sprite->rect().height, 320);
    EXPECT_EQ(sprite->normalizedPivot().x, 0.5f);
    EXPECT_EQ(sprite->normalizedPivot().y, 0.5f);

    Kill(a);
    EXPECT_EQ(Count("Cover/Cover1"), 1);
    EXPECT_FALSE(tex->destroyed());
    EXPECT_EQ(Shown(b), tex);

    Kill(b);
    // At zero the entry leaves the list altogether instead of staying with an empty count.
    EXPECT_EQ(Entry("Cover/Cover1"), nullptr);
    EXPECT_TRUE(tex->destroyed());
}

// Refresh gives back the held reference before it loads. With a single holder the count falls from
// 1 to 0, the texture is destroyed, and the same path is decoded into a new one.
TEST_F(ImageLoaderTest, RefreshOnTheSamePathDecodesAgainWhenNothingElseHoldsIt) {
    auto* l = Loader("Cover/Cover2");
    Step();
    // Keeping the old texture alive also means the new one cannot reuse its address, so comparing
    // the pointers below is meaningful.
    auto before = Shown(l);
    ASSERT_TRUE(before);
    l->Refresh();
    // The load runs within the call.
    EXPECT_TRUE(l->m_Loaded);
    EXPECT_TRUE(before->destroyed());
    auto after = Shown(l);
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_FALSE(after->destroyed());
    EXPECT_EQ(Count("Cover/Cover2"), 1);
}

TEST_F(ImageLoaderTest, RefreshToAnotherPathGivesBackThePathItHeld) {
    auto* a = Loader("Cover/Cover1");
    auto* b = Loader("Cover/Cover2");
    Step();
    auto first = Shown(a);
    // Only the public path changes here. The loader has to remember which path it actually loaded,
    // since releasing by m_Path would take away the reference that b holds.
    a->m_Path = "Cover/Cover2";
    a->Refresh();
    // The old image is released, not the new path's entry that b holds.
    EXPECT_EQ(Entry("Cover/Cover1"), nullptr);
    EXPECT_TRUE(first->destroyed());
    // One reference from b and one from the refreshed a. Killing a then brings it back to 1, which
    // shows that a now releases the new path.
    EXPECT_EQ(Count("Cover/Cover2"), 2);
    EXPECT_EQ(Shown(a), Shown(b));
    Kill(a);
    EXPECT_EQ(Count("Cover/Cover2"), 1);
    EXPECT_FALSE(Shown(b)->destroyed());
}

// Covers three ways to fail: no such resource, a resource that does not decode, and an empty path.
// Each must leave the list, the running routines and other loaders' references as they were.
TEST_F(ImageLoaderTest, AMissingOrBrokenImageShowsNothingAndHoldsNothing) {
    // This resource is found, so the failure comes from decoding and not from the lookup.
    Resources::Override("Textures/Test/broken", "not an image at all");
    auto* keep = Loader("Cover/Cover3");
    Step(2);
    // Measured once the good loader has its entry, so anything a failed load leaves behind changes
    // the size.
    const size_t entries = MyImageLoader::m_TextureList.size();
    for (const char* path : {"Cover/NoSuchCover", "Textures/Test/broken", ""}) {
        SCOPED_TRACE(path);
        // Taken before the loader exists; an equal number after one step means its load routine
        // has already ended.
        const size_t routines = world().routineCount();
        auto* l = Loader(path);
        Step();
        EXPECT_FALSE(l->m_Loaded);
        EXPECT_EQ(l->image->sprite, nullptr);
        EXPECT_EQ(MyImageLoader::m_TextureList.size(), entries);
        // The load does not linger waiting for an image that cannot come.
        EXPECT_EQ(world().routineCount(), routines);
        // A loader that never got an image has no reference to return, so destroying it must not
        // lower another path's count.
        Kill(l);
        EXPECT_EQ(Count("Cover/Cover3"), 1);
    }
    EXPECT_TRUE(keep->m_Loaded);
}

// With m_NeedCall set a loader stays idle until Refresh, while an ordinary one on the same path
// loads by itself. The pair also covers both target types.
TEST_F(ImageLoaderTest, WaitingLoaderLoadsOnRefreshAndShowsOnItsTarget) {
    auto* waiting =
        Loader("Cover/Cover1", LoaderType::IMAGE, /*needCall=*/true, /*nativeSize=*/true);
    auto* sprite = Loader("Cover/Cover1", LoaderType::SPRITE);
    // Several steps, to show that the waiting loader does not start late on its own.
    Step(3);
    EXPECT_FALSE(waiting->m_Loaded);
    EXPECT_EQ(waiting->image->sprite, nullptr);
    // The single reference belongs to the sprite loader; the waiting one takes its own only at
    // Refresh, making 2.
    EXPECT_EQ(Count("Cover/Cover1"), 1);
    // A SPRITE loader writes to its SpriteRenderer, which Shown does not look at.
    ASSERT_TRUE(sprite->spriteRenderer->sprite);
    EXPECT_EQ(sprite->spriteRenderer->sprite->texture()->name, "Cover1");

    waiting->Refresh();
    EXPECT_TRUE(waiting->m_Loaded);
    EXPECT_EQ(Count("Cover/Cover1"), 2);
    // Native size: the image's own pixels (no canvas: reference 100 pixels a unit).
    EXPECT_EQ(waiting->gameObject()->rect().sizeDelta.x, 240);
    EXPECT_EQ(waiting->gameObject()->rect().sizeDelta.y, 320);
}

TEST_F(ImageLoaderTest, HiddenLoaderStillLoadsOnRefresh) {
    auto* l = Loader("Cover/Cover2", LoaderType::IMAGE, /*needCall=*/true);
    // Hidden before any step has run, so the load in Refresh cannot depend on the object being
    // active.
    l->gameObject()->SetActive(false);
    l->Refresh();
    EXPECT_TRUE(l->m_Loaded);
    EXPECT_TRUE(Shown(l));
    Kill(l);
    // A loader that loaded while hidden still returns its reference when destroyed.
    EXPECT_EQ(Entry("Cover/Cover2"), nullptr);
}

TEST_F(ImageLoaderTest, ControllerHolderLoadsTheThreeSpriteListsInOrderAndKeepsThem) {
    // The lists keep their references for the run, so an earlier holder may already have raised
    // this count. The checks below expect one more than the baseline.
    const int before = Count("Textures/Controllers/Modern/dpad");
    Prefab holder("ImageController", [](GameObject& go) {
        auto* l = go.AddComponent<MyImageLoader>();
        l->m_IsSplash = true;
        l->m_Path = "Cover/Cover1";  // not loaded: the splash loader only loads the lists
        go.AddComponent<MyImageController>();
    });
    GameObject* obj = world().Instantiate(holder);
    Step();
    auto* c = MyImageController::Instance();
    ASSERT_EQ(c, obj->GetComponent<MyImageController>());
    EXPECT_EQ(obj->scene(), world().persistentScene());
    EXPECT_EQ(Entry("Cover/Cover1"), nullptr);

    // The order is part of the contract, as the lists are compared place by place. The nine pad
    // images come first, at 0 to 8, then each button is followed by its pressed form: btn_a at 9,
    // btn_a_pressed at 10, up to 29 names in all.
    const std::vector<std::string> style = {"dpad",
                                            "dpad_up",
                                            "dpad_down",
                                            "dpad_left",
                                            "dpad_right",
                                            "dpad_up_left",
                                            "dpad_up_right",
                                            "dpad_down_left",
                                            "dpad_down_right",
                                            "btn_a",
                                            "btn_a_pressed",
                                            "btn_b",
                                            "btn_b_pressed",
                                            "btn_c",
                                            "btn_c_pressed",
                                            "btn_x",
                                            "btn_x_pressed",
                                            "btn_y",
                                            "btn_y_pressed",
                                            "btn_z",
                                            "btn_z_pressed",
                                            "btn_start",
                                            "btn_start_pressed",
                                            "btn_c1",
                                            "btn_c1_pressed",
                                            "btn_c2",
                                            "btn_c2_pressed",
                                            "btn_c3",
                                            "btn_c3_pressed"};
    // A null sprite becomes a readable marker, so a failed load appears at its position in the
    // comparison.
    auto names = [](const std::vector<std::shared_ptr<Sprite>>& list) {
        std::vector<std::string> out;
        for (auto& s : list) out.push_back(s ? s->name : "<missing>");
        return out;
    };
    EXPECT_EQ(names(c->m_ListSpriteModern), style);
    EXPECT_EQ(names(c->m_ListSpriteArcade), style);
    EXPECT_EQ(names(c->m_ListSpriteJoy),
              (std::vector<std::string>{"joystick_ring", "joystick_knob"}));
    // The two styles are drawn differently.
    for (size_t i = 0; i < style.size(); ++i)
        EXPECT_NE(c->m_ListSpriteModern[i]->texture()->GetRawTextureData(),
                  c->m_ListSpriteArcade[i]->texture()->GetRawTextureData())
            << style[i];
    EXPECT_EQ(Count("Textures/Controllers/Modern/dpad"), before + 1);

    // The lists hold their references for the run, past the holder itself.
    world().Destroy(obj);
    // After this step the holder is gone, yet the count must stay one above the baseline.
    Step();
    EXPECT_EQ(Count("Textures/Controllers/Modern/dpad"), before + 1);
}

// Each non-blank line of the list yields one slot, even when its image is missing, so positions
// stay fixed for code that indexes the result.
TEST_F(ImageLoaderTest, SpriteListLinesAreTrimmedAndKeepTheirPlaces) {
    Resources::Override("Textures/Test/red", Png(4, 2, {255, 0, 0}));
    Resources::Override("Textures/Test/blue", Png(2, 2, {0, 0, 255}));
    // Mixes spaces, a tab, both line endings and trailing blank lines. It reads as red, missing,
    // blue: three slots, the middle one null, and none for the blank lines.
    Resources::Override("Textures/Test/List", "  red \r\n\tmissing\r\nblue\n\n");
    // The second argument is the folder put before each name, which is why the reference below is
    // counted under Textures/Test/red.
    auto list = MyImageLoader::LoadListTextureFromTextFile("Textures/Test/List", "Textures/Test");
    ASSERT_EQ(list.size(), 3u);
    ASSERT_TRUE(list[0]);
    EXPECT_EQ(list[0]->texture()->name, "red");
    EXPECT_EQ(list[0]->rect().width, 4);
    EXPECT_EQ(list[1], nullptr);
    ASSERT_TRUE(list[2]);
    EXPECT_EQ(list[2]->texture()->GetPixel32(0, 0), Color32(0, 0, 255));
    EXPECT_EQ(Count("Textures/Test/red"), 1);
    // A list file that does not exist gives an empty result, not a failure.
    EXPECT_TRUE(MyImageLoader::LoadListTextureFromTextFile("Textures/Test/NoList", "x").empty());
    // The references are the list's for good; give them back so later tests start clean.
    MyImageLoader::RemoveTexture("Textures/Test/red");
    MyImageLoader::RemoveTexture("Textures/Test/blue");
}

// List textures take their size from the image header and put off decoding until pixels are read.
// Damage in the body therefore shows up at first use, not while the list is loading.
TEST_F(ImageLoaderTest, ListImagesDecodeWhenFirstUsedAndABrokenBodyShowsNothing) {
    Resources::Override("Textures/Test/red", Png(4, 2, {255, 0, 0}));
    // A PNG whose header is whole and whose pixels are not.
    std::string truncated = Png(8, 8, {0, 255, 0});
    // The closing IEND chunk of a PNG is 12 bytes long, so cutting 20 also damages the chunk
    // before it while the header at the front stays whole.
    truncated.resize(truncated.size() - 20);
    Resources::Override("Textures/Test/cut", truncated);
    Resources::Override("Textures/Test/List", "red\ncut\n");
    auto list = MyImageLoader::LoadListTextureFromTextFile("Textures/Test/List", "Textures/Test");
    ASSERT_EQ(list.size(), 2u);
    // Both sprites exist at this point, the damaged one too, because only headers have been read.
    ASSERT_TRUE(list[0] && list[1]);
    const auto& red = *list[0]->texture();
    EXPECT_TRUE(red.pixelsPending()) << "sized from the header, not decoded";
    EXPECT_EQ(red.width(), 4);
    EXPECT_EQ(red.height(), 2);
    EXPECT_EQ(red.wrapMode, TextureWrapMode::Clamp);
    // The first pixel read triggers the decoding, even through a const reference. (3, 1) is the
    // far corner of the 4 by 2 image.
    EXPECT_EQ(red.GetPixel32(3, 1), Color32(255, 0, 0, 255));
    EXPECT_FALSE(red.pixelsPending());

    // Capturing begins before the damaged pixels are first read, so the message is caught when
    // decoding fails.
    vh::test::LogCapture logs;
    const auto& cut = *list[1]->texture();
    EXPECT_EQ(cut.width(), 8);
    // The failed texture keeps its 8 by 8 size and is filled with 256 zero bytes, so callers still
    // get a buffer of the expected length.
    EXPECT_EQ(cut.GetRawTextureData(), std::vector<uint8_t>(8 * 8 * 4, 0)) << "transparent";
    EXPECT_TRUE(logs.Contains("could not be made"));
}

// A found asset is cached and comes back as the same object. A miss is not remembered, so an asset
// that turns up later can still be loaded.
TEST_F(ImageLoaderTest, AssetManagerCachesFoundAssetsAndRetriesMissingOnes) {
    auto gray = MyAssetManager::Get2DGrayScale();
    ASSERT_TRUE(gray);
    ASSERT_TRUE(gray->shader);
    EXPECT_EQ(gray->shader->name(), "UI/Grayscale");
    EXPECT_EQ(MyAssetManager::Get2DGrayScale(), gray);
    // Passing false gives an object distinct from the cached one.
    EXPECT_NE(MyAssetManager::LoadMaterial("2DGrayScale", false), gray);

    EXPECT_EQ(MyAssetManager::LoadMaterial("TestLater"), nullptr);
    EXPECT_EQ(MyAssetManager::LoadMaterial("TestLater"), nullptr);
    // Were the null stored under this name, the load after the override would keep returning it.
    EXPECT_EQ(MyAssetManager::mDictMaterial.count("TestLater"), 0u);
    Resources::Override("Materials/TestLater", "shader UI/Default\n");
    auto later = MyAssetManager::LoadMaterial("TestLater");
    ASSERT_TRUE(later);
    EXPECT_EQ(MyAssetManager::LoadMaterial("TestLater"), later);

    // Sprites follow the same rule as materials: null while absent, then loaded once and shared.
    EXPECT_EQ(MyAssetManager::LoadSprite("TestDot"), nullptr);
    Resources::Override("Sprites/TestDot", Png(3, 3, {0, 255, 0}));
    auto dot = MyAssetManager::LoadSprite("TestDot");
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->rect().width, 3);
    EXPECT_EQ(MyAssetManager::LoadSprite("TestDot"), dot);
}

}  // namespace
