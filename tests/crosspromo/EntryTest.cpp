/*
 * Drives the promo kit through whole runs against a local HTTP server and checks what it requests,
 * saves, shows and reports to the app. A test first sets the server's answer, then calls
 * Initialise, steps the world until the sync has ended, and looks at the views, the request counts
 * and the handler's call log. The kit's state is static and lasts for a run, so a test that needs
 * a fresh start calls NextRun and, if it uses views, places them again. Files saved by one run are
 * input to the next, so the order of runs inside a test matters.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "crosspromo/SomethingHere.h"
#include "crosspromo/VLQPDownloadManager.h"
#include "crosspromo/VLQPromo.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "tests/crosspromo/PromoFixture.h"

namespace {

using engine::Files;
using vh::servers::PromoServer;
using Calls = std::vector<std::string>;

class EntryTest : public vh::test::PromoTest {
protected:
    // A new run over the same data folder: the kit starts afresh, its files stay.
    void NextRun() {
        RestartWorld();
        engine::Screen::SetSize(1280, 720);
        // Request counts and handler calls are per run from here on. The server's failure mode is
        // not reset here, so a run that needs a good answer after a bad one turns the failure off
        // itself.
        server->ClearRequests();
        handler->calls.clear();
    }
    size_t InfoRequests() const { return server->requestCount("/info"); }
};

TEST_F(EntryTest, TheKitStartsOnceARunOnAHiddenObject) {
    server->SetMetadata(Metadata());
    VLQPromo::Initialise(Config());
    engine::GameObject* aux = VLQPromo::auxObject();
    ASSERT_TRUE(aux);
    EXPECT_EQ(aux->name(), "Aux Object For VL Cross Promo");
    EXPECT_TRUE(aux->scene()->hidden());
    EXPECT_EQ(world().Find("Aux Object For VL Cross Promo"), nullptr);
    EXPECT_TRUE(aux->GetComponent<SomethingHere>());
    EXPECT_TRUE(VLQPromo::syncInProgress());
    EXPECT_EQ(VLQPromo::metadataURL(), server->url("/info"));
    // The first sync must be over before the second Initialise. Otherwise a single request could
    // be due to the rule of one sync at a time and not to the second call being ignored.
    ASSERT_TRUE(WaitForSync());

    // Differs from the first configuration in language and mode, so either value leaking through
    // would show in the checks below.
    auto other = Config(true);
    other.LanguageId = "fr";
    VLQPromo::Initialise(other);
    EXPECT_EQ(VLQPromo::auxObject(), aux);
    EXPECT_EQ(VLQPromo::Config().LanguageId, "en");
    EXPECT_FALSE(VLQPromo::Config().DevelopmentMode);
    // Gives a wrongly started second sync time to reach the server before the count is read.
    vh::test::StepFor(world(), 0.2);
    EXPECT_EQ(InfoRequests(), 1u);
}

TEST_F(EntryTest, DevelopmentModeAsksTheDevelopmentServer) {
    // Nothing listens on this port, so a request to the wrong host fails. WriteSettings takes the
    // production host first and the development host second; the second run swaps them.
    const std::string refused = "http://127.0.0.1:" + std::to_string(PromoServer::ClosedPort());
    WriteSettings(refused, server->url());
    server->SetMetadata(Metadata());
    VLQPromo::Initialise(Config(true));
    EXPECT_EQ(VLQPromo::metadataURL(), server->url("/info"));
    ASSERT_TRUE(WaitForSync());
    EXPECT_EQ(InfoRequests(), 1u);
    // A failed sync ends too, so the wait alone does not prove that the document arrived.
    ASSERT_TRUE(VLQPromo::metaData());

    NextRun();
    WriteSettings(server->url(), refused);
    VLQPromo::Initialise(Config(false));
    EXPECT_EQ(VLQPromo::metadataURL(), server->url("/info"));
    ASSERT_TRUE(WaitForSync());
    // The document saved by the first run could supply metadata here, so the request count is what
    // shows that the production host was asked.
    EXPECT_EQ(InfoRequests(), 1u);
}

// Five runs share one data folder and build on each other: nothing saved, a disabled document, an
// enabled document with its images, the same images found on disk, and a broken answer covered by
// the saved document. Moving a run changes what the later ones find.
TEST_F(EntryTest, EachWayASyncEnds) {
    auto views = vh::test::PlaceViews();
    Step();

    // No document yet and the server fails: no metadata, no images, the button stays off.
    server->Fail("/info", PromoServer::Failure::NotFound);
    VLQPromo::Initialise(Config());
    ASSERT_TRUE(WaitForSync());
    EXPECT_FALSE(VLQPromo::metaData());
    EXPECT_FALSE(views.button->IsShowing());

    // A document that turns the kit off: no images either.
    NextRun();
    views = vh::test::PlaceViews();
    server->Fail("/info", PromoServer::Failure::None);
    server->SetMetadata(Metadata(vh::test::ThreeAds(), false));
    VLQPromo::Initialise(Config());
    ASSERT_TRUE(WaitForSync());
    ASSERT_TRUE(VLQPromo::metaData());
    EXPECT_FALSE(VLQPromo::metaData()->IsSystemEnabled);
    EXPECT_EQ(ImageRequests(), 0u);
    EXPECT_FALSE(views.button->IsShowing());
    // The app is not even asked whether the button may show while the document has the kit turned
    // off.
    EXPECT_EQ(handler->canShowAsked, 0);

    // Enabled: the sync lasts until the last image is in, then the button shows.
    NextRun();
    views = vh::test::PlaceViews();
    server->SetMetadata(Metadata());
    VLQPromo::Initialise(Config());
    Step();
    EXPECT_TRUE(VLQPromo::syncInProgress());
    ASSERT_TRUE(WaitForSync());
    // Three ads with an icon and a full-screen image each make 6 requests. The seventh file is the
    // saved document.
    EXPECT_EQ(ImageRequests(), 6u);
    EXPECT_EQ(GridFiles().size(), 7u);
    EXPECT_FALSE(VLQPromo::downloadManager()->HasPendingDownloads());
    EXPECT_TRUE(views.button->IsShowing());
    EXPECT_EQ(handler->calls, (Calls{"launch comet 0"}));

    // Every image already there: nothing to fetch, the sync ends and the button shows at once.
    NextRun();
    views = vh::test::PlaceViews();
    VLQPromo::Initialise(Config());
    // Waits for the metadata request itself, so the zero image requests below belong to a run that
    // did ask the server.
    ASSERT_TRUE(vh::test::StepUntil(world(), [&] { return InfoRequests() == 1; }))
        << InfoRequests() << " " << VLQPromo::syncInProgress();
    ASSERT_TRUE(WaitForSync());
    EXPECT_EQ(ImageRequests(), 0u);
    EXPECT_TRUE(views.button->IsShowing());

    // The server fails: the last document is used.
    NextRun();
    views = vh::test::PlaceViews();
    server->Fail("/info", PromoServer::Failure::TruncatedBody);
    VLQPromo::Initialise(Config());
    ASSERT_TRUE(WaitForSync());
    ASSERT_TRUE(VLQPromo::metaData());
    // The answer breaks off midway, so these three ads come from the document an earlier run
    // saved. Their images are on disk as well, hence no image requests.
    EXPECT_EQ(VLQPromo::metaData()->allAds.size(), 3u);
    EXPECT_TRUE(views.button->IsShowing());
    EXPECT_EQ(ImageRequests(), 0u);
}

TEST_F(EntryTest, ALaunchButtonThatComesLaterEndsTheSyncAndShows) {
    server->SetMetadata(Metadata());
    VLQPromo::Initialise(Config());
    ASSERT_TRUE(WaitForSync());
    // The views are placed after the sync has ended, and no step follows: the button has to show
    // as soon as it is placed.
    auto views = vh::test::PlaceViews();
    EXPECT_TRUE(views.button->IsShowing());
    handler->canShow = false;
    // Switching the object off and on makes the button decide again, this time with the handler
    // refusing.
    views.button->gameObject()->SetActive(false);
    views.button->gameObject()->SetActive(true);
    EXPECT_FALSE(views.button->IsShowing()) << "the app says no";
}

TEST_F(EntryTest, ServerSyncWaitsForTheRunningSyncAndForTheViews) {
    auto views = vh::test::PlaceViews();
    server->SetMetadata(Metadata());
    // The delay keeps the first sync running while ServerSync is called, so that call must be
    // dropped and not queued: the count stays at 1.
    server->Fail("/info", PromoServer::Failure::Slow, 0.3);
    VLQPromo::Initialise(Config());
    VLQPromo::ServerSync();
    ASSERT_TRUE(WaitForSync());
    EXPECT_EQ(InfoRequests(), 1u) << "one sync at a time";
    server->Fail("/info", PromoServer::Failure::None);

    ASSERT_TRUE(views.button->IsShowing());
    VLQPromo::ServerSync();
    EXPECT_FALSE(VLQPromo::syncInProgress()) << "the launch button shows";
    // With the button off, the full-screen view is the only thing left that can hold back the next
    // sync.
    views.button->gameObject()->SetActive(false);
    VLQPromo::RequestFullScreenView(0);
    ASSERT_TRUE(views.placement->IsShowing());
    VLQPromo::ServerSync();
    EXPECT_FALSE(VLQPromo::syncInProgress()) << "the full-screen view shows";
    vh::test::StepFor(world(), 0.1);
    EXPECT_EQ(InfoRequests(), 1u);

    views.placement->CloseButtonClicked();
    // The button is inactive and the view closed, so nothing blocks the sync and the second
    // request goes out.
    VLQPromo::ServerSync();
    EXPECT_TRUE(VLQPromo::syncInProgress());
    ASSERT_TRUE(WaitForSync());
    EXPECT_EQ(InfoRequests(), 2u);
}

TEST_F(EntryTest, AnUnreadableDocumentEndsTheSyncAndALaterSyncWorks) {
    auto views = vh::test::PlaceViews();
    // A document that an earlier version left: its flag is a JSON boolean.
    std::string bad = Metadata();
    const auto at = bad.find("\"SystemEnabled\": 1");
    ASSERT_NE(at, std::string::npos);
    // The 18 characters replaced are the quoted name, the colon, the space and the digit. The
    // parser wants a number here and reports a boolean as an error.
    bad.replace(at, 18, "\"SystemEnabled\": true");
    ASSERT_TRUE(Files::WriteAtomic(Grid() / "settings.json", bad));
    // With the server failing, the kit has to turn to the bad document on disk.
    server->Fail("/info", PromoServer::Failure::NotFound);
    VLQPromo::Initialise(Config());
    ASSERT_TRUE(WaitForSync()) << "the sync is not left running";
    EXPECT_FALSE(VLQPromo::metaData());
    EXPECT_FALSE(views.button->IsShowing());

    server->Fail("/info", PromoServer::Failure::None);
    server->SetMetadata(Metadata());
    VLQPromo::ServerSync();
    EXPECT_TRUE(VLQPromo::syncInProgress());
    ASSERT_TRUE(WaitForSync());
    EXPECT_TRUE(views.button->IsShowing());
    // The failed request of the first sync counts as well: one from Initialise and one from
    // ServerSync.
    EXPECT_EQ(InfoRequests(), 2u);
}

TEST_F(EntryTest, TheFullScreenViewOpensAtTheLaunchButtonsAdOrTheFirst) {
    auto views = vh::test::PlaceViews();
    // The document names moss as the button's first ad. It is at index 1 of comet, moss, tide, so
    // opening at the button's ad differs from opening at index 0.
    StartAndSync(Metadata(vh::test::ThreeAds(), true, "moss"));
    views.button->gameObject()->SetActive(false);
    handler->calls.clear();

    VLQPromo::RequestFullScreenView(-1);  // before any press: the first ad
    EXPECT_EQ(views.view->currentAd, 0);
    views.placement->CloseButtonClicked();
    VLQPromo::RequestFullScreenView(3);  // past the last
    EXPECT_EQ(views.view->currentAd, 0);
    views.placement->CloseButtonClicked();
    VLQPromo::RequestFullScreenView(2);
    EXPECT_EQ(views.view->currentAd, 2);
    views.placement->CloseButtonClicked();
    EXPECT_EQ(handler->calls,
              (Calls{"view comet", "close", "view comet", "close", "view tide", "close"}));

    handler->calls.clear();
    // The app refuses the view when the button is pressed, yet the press is still recorded. A
    // direct request afterwards opens the view in spite of this flag.
    handler->openView = false;
    views.button->gameObject()->SetActive(true);
    views.button->LaunchButtonClicked();
    EXPECT_FALSE(views.placement->IsShowing()) << "the app said no";
    EXPECT_EQ(VLQPromo::adOnLaunchButtonWhenClicked(), 1);
    // The press has moved the button on to tide, but -1 means the ad shown at the moment of the
    // press, so the view opens at moss, index 1.
    VLQPromo::RequestFullScreenView(-1);
    EXPECT_EQ(views.view->currentAd, 1) << "the ad the button showed when pressed";
    EXPECT_EQ(handler->calls,
              (Calls{"launch moss 0", "requested moss", "launch tide 1", "view moss"}));
}

TEST_F(EntryTest, WithoutAHandlerTheButtonStaysOffAndNothingIsCalled) {
    auto views = vh::test::PlaceViews();
    auto config = Config();
    config.AppHandler = nullptr;
    server->SetMetadata(Metadata());
    VLQPromo::Initialise(config);
    ASSERT_TRUE(WaitForSync());
    EXPECT_FALSE(views.button->IsShowing());
    // The view can be opened, played from and closed with no handler set; each of these steps has
    // to cope with the null pointer.
    VLQPromo::RequestFullScreenView(0);
    ASSERT_TRUE(views.placement->IsShowing());
    views.view->PlayForFreeButtonClicked();
    views.placement->CloseButtonClicked();
    EXPECT_FALSE(views.placement->IsShowing());
}

TEST_F(EntryTest, NoRequestCarriesAPlayerDeviceOrAdvertisingId) {
    engine::SystemInfo::SetDeviceModel("Pixel Test 7");
    std::vector<PromoServer::Request> all;
    // Copies the requests out, because NextRun clears the server's list. It must be called before
    // each NextRun and once at the end.
    auto keep = [&] {
        auto got = server->requests();
        all.insert(all.end(), got.begin(), got.end());
    };
    auto views = vh::test::PlaceViews();
    StartAndSync(Metadata());
    VLQPromo::RequestFullScreenView(1);
    EXPECT_TRUE(views.placement->IsShowing());
    keep();
    NextRun();
    VLQPromo::Initialise(Config(true));
    ASSERT_TRUE(WaitForSync());
    // Removing one saved image makes the third run fetch exactly that one again.
    Files::Delete(Grid() / VLQPromoTexture::FileNameFor(server->url("/images/moss_icon.png")));
    keep();
    NextRun();
    VLQPromo::Initialise(Config());
    ASSERT_TRUE(WaitForSync());
    keep();
    // Three metadata requests, six images in the first run and one in the third make 10. The exact
    // count also keeps the loop below from passing on an empty list.
    ASSERT_EQ(all.size(), 3u + 6u + 1u);

    // What an HTTP GET needs, and the server library's own notes of the connection.
    const std::set<std::string> allowed{"Host",       "Accept",      "LOCAL_ADDR",
                                        "LOCAL_PORT", "REMOTE_ADDR", "REMOTE_PORT"};
    const std::vector<std::string> ids{engine::SystemInfo::deviceUniqueIdentifier(),
                                       engine::SystemInfo::deviceModel()};
    for (const auto& r : all) {
        EXPECT_EQ(r.method, "GET") << r.target;
        EXPECT_EQ(r.query, "") << r.target;
        for (const auto& [name, value] : r.headers) {
            // Headers are checked against a list of permitted names, so a newly added one fails
            // here even if its value looks harmless.
            EXPECT_TRUE(allowed.count(name)) << r.target << " carries " << name << ": " << value;
            // An empty identifier is skipped because find on an empty string returns 0, which
            // would look like a match.
            for (const auto& id : ids)
                if (!id.empty()) {
                    EXPECT_EQ(value.find(id), std::string::npos) << name;
                }
        }
        for (const auto& id : ids)
            if (!id.empty()) {
                EXPECT_EQ(r.target.find(id), std::string::npos) << r.target;
            }
    }
}

}  // namespace
