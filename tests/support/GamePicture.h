#pragma once

#include <optional>
#include <string>

namespace vh::test {

// What a screenshot of the first title in play shows.
struct GamePicture {
    int width = 0, height = 0;
    std::optional<float> playerX;  // centre of player 1's green sprite, pixels from the left
    int skyPixels = 0;             // the title's blue sky, undimmed
};

// Player 1 of the first title is the only green thing between the top bar and the grass; an
// unreadable file gives an empty picture.
GamePicture LookAtGame(const std::string& png);

}  // namespace vh::test
