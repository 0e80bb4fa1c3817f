/*
 * Fills a leaderboard row's texts, putting dashes for a zero rank or score.
 */
#include "backend/PlayerLeaderboards.h"

void PlayerLeaderboards::SetInfo(int a_rank, const std::string& a_name, const std::string& a_score,
                                 bool ismine) {
    if (textRank) textRank->text = a_rank == 0 ? "---" : std::to_string(a_rank);
    if (textName) textName->text = a_name;
    if (textScore) textScore->text = a_score == "0" ? "-----" : a_score;
    // A row filled with ismine false keeps the colours it has.
    if (!ismine) return;
    for (auto* t : {textRank.get(), textName.get(), textScore.get()})
        if (t) t->color = kOwnRowColor;
}
