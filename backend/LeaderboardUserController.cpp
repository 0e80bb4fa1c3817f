/*
 * Fills a leaderboard row with rank, name and score, then marks it with outlines if it is the
 * player's own or with a podium colour if not.
 */
#include "backend/LeaderboardUserController.h"

#include "engine/core/GameObject.h"

void LeaderboardUserController::Init(int rank, const std::string& name, int64_t score,
                                     bool isMine) {
    if (mRankText) mRankText->text = std::to_string(rank);
    if (mNameText) mNameText->text = name;
    if (mScoreText) mScoreText->text = std::to_string(score);
    // The own-row test comes first, so a player ranked 1 gets outlines and no podium colour.
    if (isMine) {
        for (auto* t : {mRankText.get(), mNameText.get(), mScoreText.get()})
            if (t)
                if (auto* outline = t->GetComponent<engine::Outline>()) outline->SetEnabled(true);
    } else if (mRankText && rank >= 1 && rank <= 3) {
        mRankText->color = rank == 1   ? mFirstPlaceColor
                           : rank == 2 ? mSecondPlaceColor
                                       : mThirdPlaceColor;
    }
    gameObject()->SetName(std::to_string(rank));
}
