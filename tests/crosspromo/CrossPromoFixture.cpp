/*
 * Builds the state that cross-promotion tests share and puts it back afterwards. The flags, the
 * frame store and the settings are process-wide, so they outlive a single test and are reset both
 * before and after it. SetUp starts a feed server, serves the default games and writes the
 * router's URL to the settings file, which is where the manager is pointed at the server. A test
 * may then change what is served, start a manager, and step frames until the completion flag rises
 * or a time limit passes. The counters and file listings at the end let it check traffic and the
 * cache.
 */
#include "tests/crosspromo/CrossPromoFixture.h"

#include <nlohmann/json.hpp>

#include "crosspromo/CrossPromoPane.h"
#include "engine/core/GameObject.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/NumberFormat.h"
#include "engine/io/Prefs.h"
#include "framework/AppSettings.h"
#include "framework/GameConfigs.h"

namespace vh::test {

void CrossPromoTest::SetUp() {
    WorldTest::SetUp();
    engine::Screen::SetSize(1280, 720);
    engine::NumberFormat::SetDecimalSeparator('.');
    CrossPromoManager::completedCreateGif = false;
    CrossPromoPane::isLoadedCrossPromo = false;
    SpriteFrames::instance().Init();
    GameConfigs::xpromo_router = "dravik_router";
    GameConfigs::isUpdateCountryIndexCompleted = true;
    GameConfigs::configLoaded = true;
    // The logo starts as not loaded, which holds the strip back until a test raises this flag
    // itself.
    GameConfigs::isLoadedLogo = false;
    // The server must run before the next steps: Serve registers routes on it, and the router
    // setting is built from its URL.
    server = std::make_unique<servers::FeedServer>();
    ASSERT_TRUE(server->running());
    Serve(Games());
    WriteRouterSetting(server->url(servers::kCrossPromoRouterPath));
}

void CrossPromoTest::TearDown() {
    // The world is torn down while the server still exists, so nothing in it outlives the address
    // it was given.
    WorldTest::TearDown();
    server.reset();
    engine::NumberFormat::SetDecimalSeparator(std::nullopt);
    GameConfigs::isLoadedLogo = false;
    CrossPromoManager::completedCreateGif = false;
    CrossPromoPane::isLoadedCrossPromo = false;
    SpriteFrames::instance().Init();
    AppSettings::Reload();
}

std::vector<servers::CrossPromoGame> CrossPromoTest::Games(bool bEnabled) {
    return {{"a", "Game A", 0xCC3333, true, "https://play.example/store/apps/details?id=a"},
            {"b", "Game B", 0x33CC33, bEnabled, "market://details?id=b"},
            {"c", "Game C", 0x3333CC, true, "https://play.example/store/apps/details?id=c"}};
}

void CrossPromoTest::Serve(const std::vector<servers::CrossPromoGame>& games,
                           const std::string& version) {
    servers::ServeCrossPromo(*server, games, version);
}

void CrossPromoTest::ServeRouter(const std::string& text) {
    server->AddStaticRoute(servers::kCrossPromoRouterRoute, servers::kCrossPromoRouterPath, {},
                           servers::FeedReply::Json(text));
}

void CrossPromoTest::WriteRouterSetting(const std::string& value) {
    nlohmann::json j;
    j[CrossPromoManager::kRouterSetting] = value;
    auto path = engine::Files::Data(AppSettings::kDataFile);
    ASSERT_TRUE(engine::Files::WriteAtomic(path, j.dump()));
    AppSettings::Reload();
    // Proves that the reload picked up the file just written; otherwise a test could run against
    // some other router. A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(AppSettings::SourcePath(), path.string()) << "another settings file is in use";
}

CrossPromoManager* CrossPromoTest::StartManager() {
    manager = engine::GameObject::Create("CrossPromo")->AddComponent<CrossPromoManager>();
    return manager;
}

bool CrossPromoTest::WaitForFrames(double seconds) {
    return StepUntil(
        world(), [] { return CrossPromoManager::completedCreateGif; }, seconds);
}

void CrossPromoTest::Settle(double seconds) {
    StepFor(world(), seconds);
}

void CrossPromoTest::Restart() {
    // Flushing has to come before the world is replaced, since the next run is meant to find this
    // run's files. The pointer is then cleared, so a test must call StartManager again.
    if (manager) manager->FlushFiles();
    manager = nullptr;
    CrossPromoManager::completedCreateGif = false;
    SpriteFrames::instance().Init();
    RestartWorld();
    // Request counts after a restart cover the new run only.
    server->ClearRequests();
}

size_t CrossPromoTest::RouterRequests() const {
    return server->requestCount(servers::kCrossPromoRouterRoute);
}

size_t CrossPromoTest::GifRequests(const std::string& id) const {
    // An empty id counts requests for the whole GIF route, while a given id must match the full
    // path, so "a" counts only a.gif.
    if (id.empty()) return server->requestCount(servers::kCrossPromoGifRoute);
    size_t n = 0;
    for (const auto& r : server->requests())
        if (r.path == std::string(servers::kCrossPromoGifPath) + id + ".gif") ++n;
    return n;
}

std::filesystem::path CrossPromoTest::Cache(const std::string& rel) const {
    return data_->path() / "CrossPromo" / rel;
}

std::vector<std::string> CrossPromoTest::TmpFiles() const {
    std::vector<std::string> out;
    std::error_code ec;
    if (!std::filesystem::exists(Cache(), ec)) return out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Cache(), ec))
        if (e.path().filename().string().find(".tmp") != std::string::npos)
            out.push_back(e.path().string());
    return out;
}

}  // namespace vh::test
