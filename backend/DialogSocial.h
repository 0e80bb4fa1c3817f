#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "framework/BaseGameDialog.h"
#include "platform/sdk/GameServices.h"

class TapButtonController;

// A simpler leaderboard: public and friends tabs over the all-time high scores, rows built
// from a template, and an invite button handed to whoever registered for it. Fields other
// than the last page are scene data.
class DialogSocial : public BaseGameDialog {
public:
    using OnInviteBtnClicked = std::function<void(engine::GameObject*)>;
    using ScorePage = platform::sdk::ScorePage;
    using UserProfile = platform::sdk::UserProfile;

    engine::Ref<TapButtonController> mGlobalTap;
    engine::Ref<TapButtonController> mFriendTap;
    engine::Ref<engine::GameObject> mLeaderBoardContentTf;
    engine::Prefab LeaderboardTemplate;  // a row, normally carrying a LeaderboardUserController
    OnInviteBtnClicked onInviteBtnClicked;
    std::optional<ScorePage> mCurrentScoreData;

    void OnOpen(const std::string& data) override;
    void OpenAndInit();
    void ShowGlobalLeaderboard();
    void ShowFriendLeaderboard();
    void OnInviteClicked();

    void LoadLeaderBoard(bool isGlobal);
    void LoadScoresCallback(const std::optional<ScorePage>& data);
    void ShowContents(const std::vector<UserProfile>& profiles);
    std::optional<platform::sdk::LeaderboardScore> FindUserScore(const std::string& id) const;

private:
    // Answers of a board no longer shown are dropped.
    uint64_t generation_ = 0;
};
