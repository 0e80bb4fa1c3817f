#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "servers/feeds/FeedServer.h"

namespace vh::servers {

// The cross-promotion router and the games' GIFs. The router is a JSON object whose member
// "dravik_router" lists the games ("ads") and the router "version"; one member per game holds
// its "storelink", "url" (a GIF on this server), "enabled", "width", "height" and "name".
inline constexpr const char* kCrossPromoRouterRoute = "crosspromo-router";
inline constexpr const char* kCrossPromoGifRoute = "crosspromo-gif";
inline constexpr const char* kCrossPromoRouterPath =
    "/CorvaneStandalone/Image/cpp/RouterMetaS.json";
inline constexpr const char* kCrossPromoGifPath = "/crosspromo/gif/";  // + id + ".gif"

struct CrossPromoGame {
    std::string id;
    std::string name;
    uint32_t color = 0;  // the GIF's main colour, 0xRRGGBB
    bool enabled = true;
    std::string storeLink;  // "" gives a store link of its own
};

// The studio's three other games.
std::vector<CrossPromoGame> DefaultCrossPromoGames();

// A 300 x 150 animation of `frames` frames, 0.08 s each, drawn in the game's colour: a ball
// crossing a striped field, so that frames are told apart at a glance.
std::string CrossPromoGameGif(const CrossPromoGame& game, int frames = 12);

// The router text for the games, with GIF addresses on `base` (the server's own URL).
std::string CrossPromoRouterJson(const std::vector<CrossPromoGame>& games, const std::string& base,
                                 const std::string& version = "1");

// Adds (or replaces) both routes: the router (answering the games with `version`) and the
// GIFs, each drawn once. Unknown ids get 404.
void ServeCrossPromo(FeedServer& server,
                     const std::vector<CrossPromoGame>& games = DefaultCrossPromoGames(),
                     const std::string& version = "1");

}  // namespace vh::servers
