#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Text.h"

// A row of the social dialog. The texts (each with an outline effect) and the podium colours
// are scene data.
class LeaderboardUserController : public engine::Component {
public:
    engine::Ref<engine::Text> mRankText;
    engine::Ref<engine::Text> mNameText;
    engine::Ref<engine::Text> mScoreText;
    engine::Color mFirstPlaceColor{1, 0.84f, 0, 1};
    engine::Color mSecondPlaceColor{0.75f, 0.75f, 0.75f, 1};
    engine::Color mThirdPlaceColor{0.8f, 0.5f, 0.2f, 1};

    // The player's own row gets its outlines; ranks 1 to 3 of others their colours. The row's
    // object takes the rank as its name.
    void Init(int rank, const std::string& name, int64_t score, bool isMine);
};
