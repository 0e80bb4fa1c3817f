#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "crosspromo/CrossPromoManager.h"
#include "servers/feeds/CrossPromoFeed.h"
#include "servers/feeds/FeedServer.h"
#include "tests/support/WorldFixture.h"

namespace vh::test {

// A world on the manual clock, a data directory, the feed server on 127.0.0.1 serving the
// router and the GIFs, and the app's router setting pointing at it; the country index is
// updated and the title configuration loaded ("dravik_router").
class CrossPromoTest : public WorldTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The games: a, b and c, each a GIF of its own colour.
    static std::vector<servers::CrossPromoGame> Games(bool bEnabled = true);
    void Serve(const std::vector<servers::CrossPromoGame>& games, const std::string& version = "1");
    // Serves `text` as the router.
    void ServeRouter(const std::string& text);
    void WriteRouterSetting(const std::string& value);

    // A manager on a new object; its Start runs with the next frame.
    CrossPromoManager* StartManager();
    // Frames until the run's flag is raised (real time, up to `seconds`).
    bool WaitForFrames(double seconds = 8);
    // Frames for a while, to show that nothing more happens.
    void Settle(double seconds = 0.3);
    // A new world over the same data, as the next start of the app.
    void Restart();

    size_t RouterRequests() const;
    size_t GifRequests(const std::string& id = "") const;
    std::filesystem::path Cache(const std::string& rel = "") const;
    std::vector<std::string> TmpFiles() const;

    std::unique_ptr<servers::FeedServer> server;
    CrossPromoManager* manager = nullptr;
};

}  // namespace vh::test
