#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Text.h"

// A row of the leaderboard dialog. The texts are scene data.
class PlayerLeaderboards : public engine::Component {
public:
    static constexpr engine::Color kOwnRowColor{1, 0.92f, 0.016f, 1};

    engine::Ref<engine::Text> textRank;
    engine::Ref<engine::Text> textName;
    engine::Ref<engine::Text> textScore;

    // Rank 0 shows "---", a score text of exactly "0" shows "-----"; the player's own row is
    // yellow.
    void SetInfo(int a_rank, const std::string& a_name, const std::string& a_score, bool ismine);
};
