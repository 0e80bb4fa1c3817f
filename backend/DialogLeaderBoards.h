#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Routine.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "framework/BaseGameDialog.h"
#include "platform/sdk/GameServices.h"

// The title's high-score leaderboard: public and friends tabs, today / this week / all time
// tabs, a list that grows by a page when scrolled to its end, the player's own row, a loading
// icon with a 10 s time-out and a scroll back to the top. Fields other than the loaded state
// are scene data.
class DialogLeaderBoards : public BaseGameDialog {
public:
    using ScorePage = platform::sdk::ScorePage;
    using UserProfile = platform::sdk::UserProfile;

    static constexpr float TIME_OUT_LOADING = 10.0f;
    static constexpr float kMorePlayersDelay = 1.5f;
    static constexpr engine::Color kInactiveTabColor{0.0902f, 0.3373f, 1, 1};
    static constexpr float kInactiveTabScale = 0.9f;

    // Index 0 not selected, 1 selected (the day sprites serve the three time tabs).
    std::vector<std::shared_ptr<engine::Sprite>> mGlobalSprite, mFriendSprite, mDayActiveSprite;
    engine::Ref<engine::GameObject> obIconLoading;
    engine::Ref<engine::Button> btnGlobals, btnFriends;
    engine::Ref<engine::GameObject> bgFakeGlobal, bgFakeFriend;
    engine::Ref<engine::Button> btnToday, btnThisWeek, btnAllTIme, btnDone;
    engine::Ref<engine::GameObject> obList;
    engine::Prefab playerRowTemplate;        // carries a PlayerLeaderboards
    engine::Ref<engine::GameObject> myInfo;  // carries a PlayerLeaderboards
    engine::Ref<engine::ScrollRect> scroolRect;

    std::optional<ScorePage> mCurrentScoreData;
    std::optional<ScorePage> mUserScoreData;
    std::string m_userID;
    bool isGlobal = true;
    int timeSpanType = 0;  // 0 today, 1 this week, 2 all time; -1 before the first load
    bool isNeedLoadMorePlayer = false;
    bool isLeaderBoardLoaded = false;
    bool isPlayerLeaderBoardLoaded = false;
    float timeoutLoading = 0;

    void OnOpen(const std::string& data) override;
    void Start() override;
    void Update() override;

    void OnGlobalsClick();
    void OnFriendClick();
    void OnTodayClick();
    void OnThisWeekClick();
    void OnAllTimesClick();
    void OnGoToTopRankClick();

    void UpdateUI(bool a_isGlobal, int a_timeSpanType);
    void LoadLeaderBoard(bool a_isGlobal, int a_timeSpan);

    void OnLoadPlayerScoreDataCallback(const std::optional<ScorePage>& data);
    void ShowUserContents(const std::vector<UserProfile>& profiles);
    void LoadScoresCallback(const std::optional<ScorePage>& data);
    void ShowContents(const std::vector<UserProfile>& profiles);

    void AddPlayerToLeaderBoard(int a_rank, const std::string& a_name, const std::string& a_score,
                                bool ismine);
    void SetUserInfo(int a_rank, const std::string& a_name, const std::string& a_score);
    std::optional<platform::sdk::LeaderboardScore> FindUserScore(const std::string& Id) const;
    void ClearLeaderboardContents();
    void FakeInit();

    // The platform's time span of a time tab: 0 -> daily (1), 1 -> weekly (2), 2 -> all time (3).
    static int TimeSpanOf(int timeTab);

private:
    void Init();
    std::vector<engine::Button*> AllButtons() const;
    engine::Routine ScrollToTopIE();
    // Answers of a board no longer shown are dropped.
    uint64_t generation_ = 0;
    bool handlersBound_ = false;
};
