/*
 * Checks how promotional files get from a server to disk and from disk into sprite pools. The
 * fixture joins a download manager to a resource manager: downloads pass through an incoming
 * folder and reach the grid folder only when accepted, and the resource manager loads sprites from
 * the grid or asks for a missing file. Most cases step the world until a callback arrives or no
 * download is pending. The pool tests need neither world nor server and work on the reference
 * counts directly, which decide what may be evicted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "crosspromo/SomethingHere.h"
#include "crosspromo/VLQPDownloadManager.h"
#include "crosspromo/VLQPResourceManager.h"
#include "engine/gfx/Texture2D.h"
#include "engine/io/Files.h"
#include "tests/crosspromo/PromoFixture.h"

namespace {

using engine::Files;
using vh::servers::PromoServer;

class DownloadsTest : public vh::test::PromoTest {
protected:
    void SetUp() override {
        PromoTest::SetUp();
        // The configuration is in place before either manager is initialised.
        VLQPromo::Config() = Config();
        aux = engine::GameObject::Create("Aux")->AddComponent<SomethingHere>();
        // Half a second is short enough for the 2 s reply in the metadata test to time out, yet
        // leaves room for the 0.2 s reply in the duplicate-name test.
        downloads.timeoutSeconds = 0.5;
        downloads.Initialise(aux);
        // Eight places for icons and three for main images; the ninth-icon test depends on the
        // eight.
        resources.Initialise(&downloads, 8, 3);
    }

    // Starts a download into grid and waits for its callback.
    std::optional<bool> Download(const std::string& name, const std::string& url) {
        // Stays empty if the callback never comes, so a missing answer differs from `false` and
        // fails a comparison with either value.
        std::optional<bool> result;
        downloads.StartDownload(name, "grid", url, false, [&](bool ok) { result = ok; });
        vh::test::StepUntil(world(), [&] { return result.has_value(); });
        return result;
    }

    SomethingHere* aux = nullptr;
    // Declared before `resources`, which holds its address, so it is destroyed after it.
    VLQPDownloadManager downloads;
    VLQPResourceManager resources;
};

TEST_F(DownloadsTest, ANameAlreadyDownloadingStartsNothingAndIsNotAnswered) {
    // The delay keeps the first transfer open while the second call arrives with the same name.
    server->Fail("/images/comet_icon.png", PromoServer::Failure::Slow, 0.2);
    int first = 0, second = 0;
    // A success adds 1 and a failure 100, so a final value of 1 means exactly one answer, and a
    // good one.
    downloads.StartDownload("icon", "grid", server->url("/images/comet_icon.png"), false,
                            [&](bool ok) { first += ok ? 1 : 100; });
    downloads.StartDownload("icon", "grid", server->url("/images/moss_icon.png"), false,
                            [&](bool) { ++second; });
    EXPECT_TRUE(downloads.HasPendingDownloads());
    ASSERT_TRUE(vh::test::StepUntil(world(), [&] { return first > 0; }));
    // The extra time would let a late second answer or request appear before the counts are
    // checked.
    vh::test::StepFor(world(), 0.3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(ImageRequests(), 1u);
    EXPECT_FALSE(downloads.HasPendingDownloads());
    // The second call asked for another image, so comparing bytes shows that the first URL won.
    EXPECT_EQ(Files::ReadAll(Grid() / "icon"),
              Files::ReadAll(vh::test::AdImagesDir() / "comet_icon.png"));
}

TEST_F(DownloadsTest, RepliesOf1024BytesOrFewerAreMessagesNotFiles) {
    // The two sizes sit on either side of the limit: 1024 bytes is refused and 1025 is kept.
    server->SetFile("/f1024", std::string(1024, 'x'));
    server->SetFile("/f1025", std::string(1025, 'x'));
    EXPECT_EQ(Download("a", server->url("/f1024")), false);
    EXPECT_EQ(Download("b", server->url("/f1025")), true);
    EXPECT_EQ(GridFiles(), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(Files::List(Incoming()).empty());
    // Names are plain file names: no folder part reaches the file system.
    EXPECT_EQ(Download("../escape", server->url("/f1025")), false);
    EXPECT_FALSE(Files::Exists(data_->path().parent_path() / "escape"));
}

TEST_F(DownloadsTest, AFailedMetadataDownloadKeepsTheOldDocumentByteForByte) {
    const std::string old = Metadata();
    ASSERT_TRUE(Files::WriteAtomic(Grid() / "settings.json", old));
    const std::string next = Metadata(vh::test::ThreeAds(), false);
    server->SetMetadata(next);
    // Both bodies are longer than 1024 bytes, so they pass the size check and fail for their
    // content: the first does not parse, the second is valid JSON without a router.
    server->SetFile("/garbage", std::string(3000, '{'));
    server->SetFile("/rejected", R"({"no_router": ")" + std::string(3000, ' ') + R"("})");
    auto fetch = [&](const std::string& url) {
        std::optional<bool> result;
        resources.DownloadMetaData(url, [&](bool ok) { result = ok; });
        vh::test::StepUntil(world(), [&] { return result.has_value(); });
        return result;
    };
    struct Case {
        const char* what;
        PromoServer::Failure failure;
        std::string url;
    } cases[] = {
        {"refused", PromoServer::Failure::None,
         "http://127.0.0.1:" + std::to_string(PromoServer::ClosedPort()) + "/info"},
        {"404", PromoServer::Failure::NotFound, server->url("/info")},
        {"a short error text", PromoServer::Failure::ShortErrorText, server->url("/info")},
        {"an empty body", PromoServer::Failure::EmptyBody, server->url("/info")},
        {"a truncated body", PromoServer::Failure::TruncatedBody, server->url("/info")},
        {"slow past the time-out", PromoServer::Failure::Slow, server->url("/info")},
        {"not JSON", PromoServer::Failure::None, server->url("/garbage")},
        {"no router", PromoServer::Failure::None, server->url("/rejected")},
    };
    for (const auto& c : cases) {
        // Set anew for each case, so the failure of the case before does not carry over. The 2 s
        // matter to the slow case, which must outlast the 0.5 s time-out.
        server->Fail("/info", c.failure, 2);
        EXPECT_EQ(fetch(c.url), false) << c.what;
        // After every failure the old document must be intact on disk, still be the one handed
        // out, and have no partial file beside it in the incoming folder.
        EXPECT_EQ(Files::ReadText(Grid() / "settings.json"), old) << c.what;
        EXPECT_TRUE(Files::List(Incoming()).empty()) << c.what;
        EXPECT_EQ(resources.RequestMetaData(), old) << c.what;
    }
    server->Fail("/info", PromoServer::Failure::None);
    // A good reply after eight failures still replaces the document, so no failure blocks later
    // downloads.
    EXPECT_EQ(fetch(server->url("/info")), true);
    EXPECT_EQ(Files::ReadText(Grid() / "settings.json"), next);
}

TEST_F(DownloadsTest, VerificationDeletesWhatNoAdNamesAndFetchesWhatIsMissing) {
    const std::string base = server->url("/images/");
    VLQPromoAd one("one", {base + "comet_icon.png", 256, 256},
                   {base + "comet_main.jpg", 1920, 1080}, "https://s.example/1");
    VLQPromoAd two("two", {base + "moss_icon.png", 256, 256}, {base + "moss_main.jpg", 1920, 1080},
                   "https://s.example/2");
    const std::string a = one.IconTexture.LocalFileName;
    ASSERT_TRUE(Files::WriteAtomic(Grid() / "settings.json", Metadata()));
    // Of the four images named by the two ads, one is already on disk, which leaves three to
    // fetch.
    ASSERT_TRUE(Files::Copy(vh::test::AdImagesDir() / "comet_icon.png", Grid() / a));
    ASSERT_TRUE(Files::WriteAtomic(Grid() / "E0E0E0E0", std::string(2000, 'e')));

    resources.VerifyAdResources({one, two});
    // Checked before any frame is stepped: the deletion happens inside the call, while the
    // downloads are only queued. settings.json survives although no ad names it.
    EXPECT_FALSE(Files::Exists(Grid() / "E0E0E0E0"));
    // The queue follows the order of the ads, and within an ad the icon comes before the
    // full-screen image.
    EXPECT_EQ(downloads.currentlyDownloading(),
              (std::vector<std::string>{one.FullScreenTexture.LocalFileName,
                                        two.IconTexture.LocalFileName,
                                        two.FullScreenTexture.LocalFileName}));
    ASSERT_TRUE(vh::test::StepUntil(world(), [&] { return !downloads.HasPendingDownloads(); }));
    std::vector<std::string> want{"settings.json", a, one.FullScreenTexture.LocalFileName,
                                  two.IconTexture.LocalFileName,
                                  two.FullScreenTexture.LocalFileName};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(GridFiles(), want);
    EXPECT_EQ(ImageRequests(), 3u);
    EXPECT_EQ(server->requestCount("/images/comet_icon.png"), 0u);
}

TEST_F(DownloadsTest, TheIncomingFolderIsEmptiedAtStart) {
    // A leftover file and a nested folder together show that the clean-up goes below the top
    // level, while the incoming folder itself remains.
    ASSERT_TRUE(Files::WriteAtomic(Incoming() / "A1B2", std::string("half a file")));
    ASSERT_TRUE(Files::CreateDirectory(Incoming() / "left" / "over"));
    VLQPDownloadManager fresh;
    fresh.Initialise(aux);
    EXPECT_TRUE(Files::IsDirectory(Incoming()));
    EXPECT_TRUE(Files::List(Incoming()).empty());
}

std::shared_ptr<engine::Sprite> SpriteOf(int pixels) {
    return engine::Sprite::FromTexture(engine::Texture2D::Create(pixels, pixels));
}

TEST(TexturePoolTest, CountsStayAtZeroOrAboveAndCleaningEmptiesBothMaps) {
    VLQPromoTexturePool pool(3);
    auto a = SpriteOf(2), stranger = SpriteOf(2);
    pool.AddResource("a", a);
    pool.ReleaseResource(a);
    // This release finds the count already at zero. If it went to -1, the next request would bring
    // it only to 0, and the sprite could be cleaned away while in use.
    pool.ReleaseResource(a);
    pool.ReleaseResource(stranger);
    pool.ReleaseResource(nullptr);
    EXPECT_EQ(pool.RefCount("a"), 0);
    EXPECT_EQ(pool.GetTextureFromResource("a"), a);
    EXPECT_EQ(pool.RefCount("a"), 1) << "one press after two extra releases counts once";
    pool.ReleaseResource(a);
    pool.AddResource("b", SpriteOf(3));
    // Adding an entry takes no reference; fetching it does. That is why "b" survives the cleaning
    // and "a", released again, does not.
    pool.GetTextureFromResource("b");
    pool.CleanResourcesWithNoReferences();
    EXPECT_FALSE(pool.IsResourceLoaded("a"));
    EXPECT_FALSE(pool.IsResourceLoaded(a)) << "the sprite map is cleaned too";
    EXPECT_TRUE(pool.IsResourceLoaded("b"));
    EXPECT_EQ(pool.size(), 1);
    EXPECT_TRUE(pool.PoolHasFreeSpace());
}

TEST(TexturePoolTest, TheOldestUnreferencedEntryComesFirst) {
    VLQPromoTexturePool pool(4);
    // The names are added out of alphabetical order, so a list sorted by name would give b, m, z
    // and fail the check below.
    for (const char* name : {"z", "a", "m", "b"}) pool.AddResource(name, SpriteOf(1));
    pool.GetTextureFromResource("a");
    EXPECT_EQ(pool.GetResourcessWithNoReference(), (std::vector<std::string>{"z", "m", "b"}));
    // Four entries fill four places even though three of them could be evicted; a place has to be
    // freed explicitly.
    EXPECT_FALSE(pool.PoolHasFreeSpace());
    EXPECT_TRUE(pool.FreeUpPoolSlot("z"));
    EXPECT_FALSE(pool.FreeUpPoolSlot("z"));
    pool.AddResource("m", SpriteOf(1));  // replaced: now the newest
    EXPECT_EQ(pool.GetResourcessWithNoReference(), (std::vector<std::string>{"b", "m"}));
}

TEST_F(DownloadsTest, ANinthIconIsRefusedThenTheReleasedOneMakesRoom) {
    std::vector<VLQPromoTexture> icons;
    for (int i = 0; i < 9; ++i) {
        icons.emplace_back("https://cdn.vlq.example/icon" + std::to_string(i) + ".png", 8, 8);
        engine::Texture2D t(8, 8);
        // Each icon carries its number in the red channel, so icon 8 can be recognised later by 8
        // * 20 = 160.
        t.SetPixel32(0, 0, {static_cast<uint8_t>(i * 20), 0, 0, 255});
        ASSERT_TRUE(Files::WriteAtomic(Grid() / icons.back().LocalFileName, t.EncodeToPNG()));
    }
    std::vector<std::shared_ptr<engine::Sprite>> shown;
    for (int i = 0; i < 8; ++i) {
        shown.push_back(resources.RequestIconTexture(icons[i]));
        ASSERT_TRUE(shown.back()) << i;
    }
    EXPECT_EQ(shown[0]->texture()->gpuFormat, engine::GpuFormat::ETC2_RGBA8);
    EXPECT_EQ(shown[0]->normalizedPivot(), (engine::Vector2{0, 0}));
    EXPECT_EQ(resources.RequestIconTexture(icons[2]), shown[2]) << "pooled: the same sprite";
    // Icon 2 was requested twice, so this release leaves one reference and the icon cannot be
    // evicted. All eight places are still in use.
    resources.ReleaseIconTexture(shown[2]);
    EXPECT_EQ(resources.RequestIconTexture(icons[8]), nullptr) << "eight referenced icons";
    // The refused icon's file is on disk, so a full pool must not be mistaken for a missing file.
    EXPECT_FALSE(downloads.HasPendingDownloads());

    // Icon 5 was requested once, so its count drops to zero and the next request may take its
    // place. The pool stays at eight, with icon 2 still in it.
    resources.ReleaseIconTexture(shown[5]);
    auto ninth = resources.RequestIconTexture(icons[8]);
    ASSERT_TRUE(ninth);
    EXPECT_EQ(ninth->texture()->GetPixel32(0, 0).r, 160);
    auto* pool = resources.iconPool();
    EXPECT_FALSE(pool->IsResourceLoaded(icons[5].LocalFileName));
    EXPECT_TRUE(pool->IsResourceLoaded(icons[2].LocalFileName));
    EXPECT_EQ(pool->size(), 8);
    // The main pool is separate, with three places.
    EXPECT_EQ(resources.mainPool()->maxPoolSize(), 3);
}

TEST_F(DownloadsTest, AnImageThatDoesNotDecodeIsDroppedAndAMissingOneIsFetched) {
    // The URL leads to a real image, so the same local name serves first for the damaged file and
    // later for the proper download.
    const VLQPromoTexture broken(server->url("/images/comet_icon.png"), 256, 256);
    ASSERT_TRUE(Files::WriteAtomic(Grid() / broken.LocalFileName, std::string(5000, 'x')));
    EXPECT_EQ(resources.RequestIconTexture(broken), nullptr);
    EXPECT_FALSE(Files::Exists(Grid() / broken.LocalFileName));
    // The request that deletes the damaged file does not fetch a new one; the next request finds
    // the file missing and does.
    EXPECT_FALSE(downloads.HasPendingDownloads());

    EXPECT_EQ(resources.RequestIconTexture(broken), nullptr) << "missing: its download starts";
    // The name is already downloading, so this request also returns null but adds nothing to the
    // queue.
    EXPECT_EQ(resources.RequestIconTexture(broken), nullptr);
    EXPECT_EQ(downloads.currentlyDownloading(), (std::vector<std::string>{broken.LocalFileName}));
    ASSERT_TRUE(vh::test::StepUntil(world(), [&] { return !downloads.HasPendingDownloads(); }));
    EXPECT_EQ(server->requestCount("/images/comet_icon.png"), 1u) << "two requests, one download";
    auto sprite = resources.RequestIconTexture(broken);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture()->width(), 256);
}

}  // namespace
