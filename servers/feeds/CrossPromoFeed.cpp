/*
 * Publishes the games in two ways on a FeedServer: as one JSON text and as an animated GIF per
 * game. ServeCrossPromo renders both when it is called and the routes then answer from the stored
 * results, so a later change to a game needs another call. The JSON points at the GIFs by path
 * prefix, id and ".gif", and the GIF handler takes that same form apart again, so the two must
 * change together.
 */
#include "servers/feeds/CrossPromoFeed.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "servers/feeds/GifWriter.h"

namespace vh::servers {

namespace {

uint32_t Scale(uint32_t rgb, float f) {
    auto c = [&](int shift) {
        const float v = static_cast<float>((rgb >> shift) & 0xFF) * f;
        return static_cast<uint32_t>(v > 255 ? 255 : v) << shift;
    };
    return c(16) | c(8) | c(0);
}

// Control characters are dropped rather than escaped. The unsigned cast keeps UTF-8 bytes, which
// would compare as negative where char is signed.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out + "\"";
}

}  // namespace

std::vector<CrossPromoGame> DefaultCrossPromoGames() {
    return {{"harbor_dash", "Harbor Dash", 0x2E86DE, true, ""},
            {"sky_forge", "Sky Forge", 0xE67E22, true, ""},
            {"moss_quest", "Moss Quest", 0x27AE60, true, ""}};
}

std::string CrossPromoGameGif(const CrossPromoGame& game, int frames) {
    constexpr int kW = 300, kH = 150;
    GifPicture picture;
    picture.width = kW;
    picture.height = kH;
    // The drawing loop uses these positions as pixel values: 0 and 1 are the stripes, 2 the ball,
    // 3 its white core, 4 the shadow, 5 the ground. Reordering them recolours the picture.
    picture.globalColors = {Scale(game.color, 0.25f), Scale(game.color, 0.45f),
                            Scale(game.color, 1.0f),  0xFFFFFF,
                            Scale(game.color, 0.12f), Scale(game.color, 0.7f)};
    const float pi = 3.14159265f;
    for (int f = 0; f < frames; ++f) {
        GifPictureFrame frame;
        frame.width = kW;
        frame.height = kH;
        frame.delayCentiseconds = 8;
        frame.disposal = 1;
        frame.indices.resize(size_t(kW) * kH);
        // t stays below 1, so the last frame does not repeat the first height. With 12 frames,
        // frame 3 has t = 0.25 and puts the ball at x = 90, y = 45; frame 9 puts it at x = 210, y
        // = 120.
        const float t = frames > 1 ? static_cast<float>(f) / static_cast<float>(frames) : 0;
        const float bx = 30 + t * (kW - 60);
        const float by = kH * 0.55f - std::sin(t * 2 * pi) * kH * 0.25f;
        const int shift = f * 6;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                // Later tests overwrite earlier ones, so the order is the stacking: stripes,
                // ground, shadow, ball.
                uint8_t c = ((x + y + shift) / 20) % 2 ? 0 : 1;
                if (y > kH - 22) c = 5;  // the ground
                const float dx = x - bx, dy = y - by;
                const float sx = x - bx, sy = y - (kH - 20);
                if (sx * sx / 4 + sy * sy < 36) c = 4;  // the ball's shadow
                if (dx * dx + dy * dy < 18 * 18) c = dx * dx + dy * dy < 11 * 11 ? 3 : 2;
                frame.indices[size_t(y) * kW + x] = c;
            }
        }
        picture.frames.push_back(std::move(frame));
    }
    return EncodeGif(picture);
}

std::string CrossPromoRouterJson(const std::vector<CrossPromoGame>& games, const std::string& base,
                                 const std::string& version) {
    std::string ads, members;
    for (const CrossPromoGame& g : games) {
        if (!ads.empty()) ads += ", ";
        ads += Quote(g.id);
        const std::string store = g.storeLink.empty()
                                      ? "https://play.example/store/apps/details?id=" + g.id
                                      : g.storeLink;
        // The leading comma is right even for the first game, because the "dravik_router" member
        // comes before it.
        members += ",\n  " + Quote(g.id) + ": {\"storelink\": " + Quote(store) +
                   ", \"url\": " + Quote(base + kCrossPromoGifPath + g.id + ".gif") +
                   ", \"enabled\": " + (g.enabled ? "1" : "0") +
                   ", \"width\": 300, \"height\": 150, \"name\": " + Quote(g.name) + "}";
    }
    return "{\n  \"dravik_router\": {\"ads\": [" + ads + "], \"version\": " + Quote(version) + "}" +
           members + "\n}\n";
}

void ServeCrossPromo(FeedServer& server, const std::vector<CrossPromoGame>& games,
                     const std::string& version) {
    server.AddStaticRoute(kCrossPromoRouterRoute, kCrossPromoRouterPath, {},
                          FeedReply::Json(CrossPromoRouterJson(games, server.url(), version)));
    // The server copies the handler for each request; the shared pointer makes such a copy share
    // the map instead of duplicating the pictures.
    auto gifs = std::make_shared<std::map<std::string, std::string>>();
    for (const CrossPromoGame& g : games) (*gifs)[g.id] = CrossPromoGameGif(g);
    FeedServer::Route route;
    route.name = kCrossPromoGifRoute;
    route.path = kCrossPromoGifPath;
    route.prefix = true;
    route.handler = [gifs](const FeedRequest& request) {
        std::string id = request.path.substr(std::string(kCrossPromoGifPath).size());
        // "harbor_dash.gif" becomes "harbor_dash"; an id without the ending is looked up as it
        // stands.
        if (id.size() > 4 && id.ends_with(".gif")) id.resize(id.size() - 4);
        auto it = gifs->find(id);
        if (it == gifs->end()) return FeedReply::Status(404, "no such game");
        FeedReply reply;
        reply.body = it->second;
        reply.contentType = "image/gif";
        return reply;
    };
    server.AddRoute(std::move(route));
}

}  // namespace vh::servers
