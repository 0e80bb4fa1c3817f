/*
 * Shows a leaderboard with two scope tabs and three time tabs, plus a row for the local player. A
 * tab click calls UpdateUI and then LoadLeaderBoard, in that order, because both compare their
 * arguments with isGlobal and timeSpanType and the second one overwrites them. A load starts two
 * independent requests, and scores that arrive are followed by a request for the user profiles.
 * generation_ ties these answers to the load that asked for them. Update keeps the buttons locked
 * until both loaded flags are set or the time-out has run down, and asks for further pages at the
 * bottom of the list.
 */
#include "backend/DialogLeaderBoards.h"

#include "backend/PlayerLeaderboards.h"
#include "backend/ServicesManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

engine::Text* LabelOf(engine::Button* button) {
    return button ? button->gameObject()->GetComponentInChildren<engine::Text>(true) : nullptr;
}

// Expects the normal sprite at index 0 and the selected one at index 1. With a shorter list the
// current image stays.
void ShowSprite(engine::Button* button, const std::vector<std::shared_ptr<engine::Sprite>>& sprites,
                bool selected) {
    if (!button) return;
    auto* image = button->GetComponent<engine::Image>();
    const size_t index = selected ? 1 : 0;
    if (image && index < sprites.size()) image->sprite = sprites[index];
}

void SetScale(engine::GameObject* obj, float s) {
    if (obj) obj->rect().localScale = {s, s, 1};
}

// The listener holds a Ref and tests it at the click, so a click that comes after the dialog is
// gone does nothing.
template <class F>
void Bind(const engine::Ref<engine::Button>& button, DialogLeaderBoards* dialog, F handler) {
    if (!button) return;
    button->onClick.AddListener([d = engine::Ref<DialogLeaderBoards>(dialog), handler] {
        if (d) (d.get()->*handler)();
    });
}

}  // namespace

// Turns tab 0, 1 or 2 into 1, 2 or 3 for the service calls; any other value, -1 included, gives 3.
int DialogLeaderBoards::TimeSpanOf(int timeTab) {
    return timeTab == 0 ? 1 : timeTab == 1 ? 2 : 3;
}

void DialogLeaderBoards::OnOpen(const std::string& data) {
    BaseGameDialog::OnOpen(data);
    if (ServicesManager::Platform().localUser().authenticated)
        Init();
    else
        OnCloseClicked(std::string());
}

void DialogLeaderBoards::Init() {
    // Kept so that ShowContents can mark the local player's own row.
    m_userID = ServicesManager::Platform().localUser().id;
    // Both differ from the first request so that it goes out.
    isGlobal = false;
    // No tab has the number -1, so this also makes UpdateUI restyle all three time tabs.
    timeSpanType = -1;
    UpdateUI(true, 0);
    LoadLeaderBoard(true, 0);
}

void DialogLeaderBoards::Start() {
    // The loaded flags are reset by each request itself, before it asks: answers that come
    // before this first frame are kept.
    if (!scroolRect && obList && obList->parent())
        scroolRect =
            engine::Ref<engine::ScrollRect>(obList->parent()->GetComponent<engine::ScrollRect>());
    // Listeners add up, so binding twice would run a handler twice per click.
    if (!handlersBound_) {
        handlersBound_ = true;
        Bind(btnGlobals, this, &DialogLeaderBoards::OnGlobalsClick);
        Bind(btnFriends, this, &DialogLeaderBoards::OnFriendClick);
        Bind(btnToday, this, &DialogLeaderBoards::OnTodayClick);
        Bind(btnThisWeek, this, &DialogLeaderBoards::OnThisWeekClick);
        Bind(btnAllTIme, this, &DialogLeaderBoards::OnAllTimesClick);
    }
    // The last sibling is drawn on top.
    if (btnFriends) btnFriends->gameObject()->SetAsFirstSibling();
    if (btnGlobals) btnGlobals->gameObject()->SetAsLastSibling();
    if (btnThisWeek) btnThisWeek->gameObject()->SetAsFirstSibling();
    if (btnAllTIme) btnAllTIme->gameObject()->SetAsFirstSibling();
    if (btnToday) btnToday->gameObject()->SetAsLastSibling();
    // Together with the sibling order above, this shows the global and today tabs in front,
    // matching the first request made in Init.
    if (bgFakeFriend) bgFakeFriend->SetActive(false);
    if (bgFakeGlobal) bgFakeGlobal->SetActive(true);
}

// ---- tabs

void DialogLeaderBoards::OnGlobalsClick() {
    // Passing the current time span on changes the scope alone. If the global tab is already
    // active, LoadLeaderBoard sees the same pair and sends nothing.
    UpdateUI(true, timeSpanType);
    LoadLeaderBoard(true, timeSpanType);
}

void DialogLeaderBoards::OnFriendClick() {
    UpdateUI(false, timeSpanType);
    LoadLeaderBoard(false, timeSpanType);
}

// The time tabs work the other way round: the scope stays and the span changes.
void DialogLeaderBoards::OnTodayClick() {
    UpdateUI(isGlobal, 0);
    LoadLeaderBoard(isGlobal, 0);
}

void DialogLeaderBoards::OnThisWeekClick() {
    UpdateUI(isGlobal, 1);
    LoadLeaderBoard(isGlobal, 1);
}

void DialogLeaderBoards::OnAllTimesClick() {
    UpdateUI(isGlobal, 2);
    LoadLeaderBoard(isGlobal, 2);
}

void DialogLeaderBoards::UpdateUI(bool a_isGlobal, int a_timeSpanType) {
    // Restarts the wait that Update counts down. This happens on any tab click, even on the tab
    // already active.
    timeoutLoading = TIME_OUT_LOADING;
    if (scroolRect) {
        // Position 1 is the top of the list and 0 the bottom, where Update looks for more rows.
        scroolRect->SetVerticalNormalizedPosition(1);
        scroolRect->SetNormalizedPosition({1, 1});
    }
    if (a_isGlobal != isGlobal) {
        engine::Button* selected = a_isGlobal ? btnGlobals.get() : btnFriends.get();
        engine::Button* other = a_isGlobal ? btnFriends.get() : btnGlobals.get();
        if (selected) selected->gameObject()->SetAsLastSibling();
        if (other) other->gameObject()->SetAsFirstSibling();
        ShowSprite(btnFriends.get(), mFriendSprite, !a_isGlobal);
        ShowSprite(btnGlobals.get(), mGlobalSprite, a_isGlobal);
        if (bgFakeFriend) bgFakeFriend->SetActive(!a_isGlobal);
        if (bgFakeGlobal) bgFakeGlobal->SetActive(a_isGlobal);
    }
    // Compares with the old span, which LoadLeaderBoard replaces afterwards. The members are not
    // written here.
    if (a_timeSpanType == timeSpanType) return;
    engine::Button* tabs[3] = {btnToday.get(), btnThisWeek.get(), btnAllTIme.get()};
    // Guards the index into `tabs` below. An out-of-range value skips the restyling, and the last
    // loop then gives all tabs the unselected sprite.
    if (a_timeSpanType >= 0 && a_timeSpanType <= 2) {
        for (int i = 0; i < 3; ++i) {
            engine::Button* tab = tabs[i];
            if (!tab || i == a_timeSpanType) continue;
            // Sending a tab to the front of the sibling list puts it at the back of the drawing.
            // For tab 1, today goes first and then all-time before it, so the order becomes
            // all-time, today and, last and on top, this week.
            tab->gameObject()->SetAsFirstSibling();
            SetScale(tab->gameObject(), kInactiveTabScale);
            if (auto* label = LabelOf(tab)) {
                // Where the label sits on a child of the button, this scale multiplies with the
                // button's own.
                SetScale(label->gameObject(), kInactiveTabScale);
                label->color = kInactiveTabColor;
            }
        }
        if (engine::Button* tab = tabs[a_timeSpanType]) {
            tab->gameObject()->SetAsLastSibling();
            SetScale(tab->gameObject(), 1);
            if (auto* label = LabelOf(tab)) {
                label->color = engine::Color::white();
                SetScale(label->gameObject(), 1);
            }
        }
    }
    for (int i = 0; i < 3; ++i) ShowSprite(tabs[i], mDayActiveSprite, i == a_timeSpanType);
}

void DialogLeaderBoards::LoadLeaderBoard(bool a_isGlobal, int a_timeSpan) {
    // The same pair keeps the rows and any running request, so clicking the active tab does not
    // reload.
    if (a_isGlobal == isGlobal && a_timeSpan == timeSpanType) return;
    // Reset before asking, so that no answer can come before it.
    isPlayerLeaderBoardLoaded = false;
    // Otherwise Update could ask for the next page of the list being replaced.
    isNeedLoadMorePlayer = false;
    isLeaderBoardLoaded = false;
    isGlobal = a_isGlobal;
    timeSpanType = a_timeSpan;
    // Answers carry the number of their load. If load 4 is still running when a click starts load
    // 5, an answer with 4 no longer matches and is dropped, so its rows cannot mix with the new
    // ones.
    const uint64_t gen = ++generation_;
    ClearLeaderboardContents();
    if (myInfo) myInfo->SetActive(false);

    auto* services = ServicesManager::instance();
    // The loaded flags stay false here, so the buttons come back through the time-out in Update.
    if (!services) return;
    engine::Ref<DialogLeaderBoards> self(this);
    // Either request may answer first. Each has its own loaded flag, and neither waits for the
    // other.
    services->LoadUserLeaderBoardData(isGlobal, TimeSpanOf(a_timeSpan),
                                      [self, gen](const std::optional<ScorePage>& page) {
                                          if (self && self->generation_ == gen)
                                              self->OnLoadPlayerScoreDataCallback(page);
                                      });
    services->LoadLeaderBoardData(isGlobal, TimeSpanOf(a_timeSpan),
                                  [self, gen](const std::optional<ScorePage>& page) {
                                      if (self && self->generation_ == gen)
                                          self->LoadScoresCallback(page);
                                  });
}

// ---- answers

void DialogLeaderBoards::OnLoadPlayerScoreDataCallback(const std::optional<ScorePage>& data) {
    // Kept because ShowUserContents receives the profiles alone and needs the rank and value from
    // here.
    mUserScoreData = data;
    auto* services = ServicesManager::instance();
    if (services && data && !data->scores.empty() && data->playerScore) {
        engine::Ref<DialogLeaderBoards> self(this);
        const uint64_t gen = generation_;
        services->LoadUsersFromIDs({data->playerScore->userID},
                                   [self, gen](const std::vector<UserProfile>& profiles) {
                                       if (self && self->generation_ == gen)
                                           self->ShowUserContents(profiles);
                                   });
        return;
    }
    // No score is shown as rank 0 and dashes; SetUserInfo fills in the local user's name for the
    // empty one.
    SetUserInfo(0, "", "-----");
    isPlayerLeaderBoardLoaded = true;
}

void DialogLeaderBoards::ShowUserContents(const std::vector<UserProfile>& profiles) {
    // One id was asked for, so anything but one profile counts as no answer.
    if (profiles.size() == 1 && mUserScoreData && !mUserScoreData->scores.empty() &&
        mUserScoreData->playerScore)
        SetUserInfo(mUserScoreData->playerScore->rank, profiles.front().userName,
                    std::to_string(mUserScoreData->playerScore->value));
    else
        SetUserInfo(0, "", "-----");
    // Set on both branches, so a missing profile does not hold up the buttons.
    isPlayerLeaderBoardLoaded = true;
}

void DialogLeaderBoards::SetUserInfo(int a_rank, const std::string& a_name,
                                     const std::string& a_score) {
    std::string name = a_name;
    if (name.empty()) name = ServicesManager::Platform().localUser().userName;
    if (!myInfo) return;
    // The row is filled before it is made visible, as LoadLeaderBoard hid it and it may still hold
    // the previous tab's values.
    if (auto* row = myInfo->GetComponent<PlayerLeaderboards>())
        row->SetInfo(a_rank, name, a_score, true);
    myInfo->SetActive(true);
}

void DialogLeaderBoards::LoadScoresCallback(const std::optional<ScorePage>& data) {
    // Replaces the previous page, so FindUserScore and the next-page token refer to the latest
    // page. Rows already built stay in the list.
    mCurrentScoreData = data;
    auto* services = ServicesManager::instance();
    if (!data || data->scores.empty() || !services) {
        // A failed or empty page also ends the loading state, and it does not arm another page
        // request.
        isLeaderBoardLoaded = true;
        return;
    }
    std::vector<std::string> ids;
    for (const auto& s : data->scores) ids.push_back(s.userID);
    engine::Ref<DialogLeaderBoards> self(this);
    const uint64_t gen = generation_;
    services->LoadUsersFromIDs(ids, [self, gen](const std::vector<UserProfile>& profiles) {
        if (self && self->generation_ == gen) self->ShowContents(profiles);
    });
}

void DialogLeaderBoards::ShowContents(const std::vector<UserProfile>& profiles) {
    // Rows are added in the order of the profiles, with the rank taken from the matching score. A
    // profile without a score in this page is skipped.
    for (const auto& profile : profiles) {
        auto score = FindUserScore(profile.id);
        if (!score) continue;
        AddPlayerToLeaderBoard(score->rank, profile.userName, std::to_string(score->value),
                               profile.id == m_userID);
    }
    auto* services = ServicesManager::instance();
    const int fullPage = services ? services->mNumRow : 20;
    // A full page suggests that more may follow. With 20 rows per page, 20 profiles arm the next
    // request and 19 do not.
    if (static_cast<int>(profiles.size()) >= fullPage) {
        const uint64_t gen = generation_;
        CallActionDelay(
            [this, gen] {
                // The tab may have changed during the delay; the flag must then stay off for the
                // new list.
                if (generation_ == gen) isNeedLoadMorePlayer = true;
            },
            kMorePlayersDelay);
    }
    isLeaderBoardLoaded = true;
}

void DialogLeaderBoards::AddPlayerToLeaderBoard(int a_rank, const std::string& a_name,
                                                const std::string& a_score, bool ismine) {
    // A row needs the list, the template and a world; without one of them the entry is dropped
    // silently.
    if (!obList || !playerRowTemplate) return;
    auto* world = engine::World::Current();
    if (!world) return;
    engine::GameObject* row = world->Instantiate(playerRowTemplate, obList.get());
    if (!row) return;
    // Sets the scale and position anew after the row has been put under the list, whatever the
    // template carried.
    row->rect().localScale = {1, 1, 1};
    row->rect().SetLocalPosition({0, 0, 0});
    if (auto* info = row->GetComponent<PlayerLeaderboards>())
        info->SetInfo(a_rank, a_name, a_score, ismine);
}

// Returns a copy of the first match, so the result stays valid when the next page replaces
// mCurrentScoreData.
std::optional<platform::sdk::LeaderboardScore> DialogLeaderBoards::FindUserScore(
    const std::string& Id) const {
    if (!mCurrentScoreData) return std::nullopt;
    for (const auto& s : mCurrentScoreData->scores)
        if (s.userID == Id) return s;
    return std::nullopt;
}

void DialogLeaderBoards::ClearLeaderboardContents() {
    if (!obList) return;
    // Works on its own copy of the child list, so destroying rows cannot disturb the loop.
    std::vector<engine::GameObject*> rows = obList->children();
    for (auto* row : rows) engine::Destroy(row);
}

void DialogLeaderBoards::FakeInit() {
    for (int rank = 1; rank <= 40; ++rank) AddPlayerToLeaderBoard(rank, "userName", "100", false);
}

// ---- per frame

std::vector<engine::Button*> DialogLeaderBoards::AllButtons() const {
    // btnDone is among them, so it is locked during loading too. Entries may be null, which Update
    // checks.
    return {btnGlobals.get(),  btnFriends.get(), btnToday.get(),
            btnThisWeek.get(), btnAllTIme.get(), btnDone.get()};
}

void DialogLeaderBoards::Update() {
    if (scroolRect && scroolRect->verticalNormalizedPosition() <= 0.001f && isNeedLoadMorePlayer) {
        // Cleared before asking, so the following frames at the bottom do not send the same
        // request again. ShowContents sets it anew after another full page.
        isNeedLoadMorePlayer = false;
        isLeaderBoardLoaded = false;
        if (auto* services = ServicesManager::instance()) {
            engine::Ref<DialogLeaderBoards> self(this);
            const uint64_t gen = generation_;
            const std::string token = mCurrentScoreData ? mCurrentScoreData->nextPageToken : "";
            // The answer goes through LoadScoresCallback without clearing the list, so the new
            // rows are added below the old ones. The generation stays the same, because this still
            // belongs to the current load.
            services->LoadMoreLeaderBoardData(token,
                                              [self, gen](const std::optional<ScorePage>& page) {
                                                  if (self && self->generation_ == gen)
                                                      self->LoadScoresCallback(page);
                                              });
        }
    }
    bool ready;
    if (isLeaderBoardLoaded && isPlayerLeaderBoardLoaded) {
        ready = true;
    } else {
        timeoutLoading -= static_cast<float>(engine::Time::deltaTime());
        // When the time runs out, the buttons unlock although answers are still due. Those are
        // still accepted as long as no other tab has been loaded.
        ready = timeoutLoading <= 0;
    }
    if (obIconLoading) obIconLoading->SetActive(!ready);
    for (auto* b : AllButtons())
        if (b) b->SetInteractable(ready);
}

void DialogLeaderBoards::OnGoToTopRankClick() {
    StartCoroutine(ScrollToTopIE());
}

engine::Routine DialogLeaderBoards::ScrollToTopIE() {
    co_await engine::Seconds(0.01);
    float step = 0.01f;
    // The Ref is tested again after each wait, since the scroll view may have gone in the
    // meantime. The step doubles, so from 0 the positions are 0.01, 0.03, 0.07 and so on, passing
    // 1 at the seventh step, after about a third of a second.
    while (scroolRect && scroolRect->verticalNormalizedPosition() < 1) {
        scroolRect->SetVerticalNormalizedPosition(scroolRect->verticalNormalizedPosition() + step);
        step *= 2;
        co_await engine::Seconds(0.05);
    }
    if (!scroolRect) co_return;
    // The last step can overshoot, so the position is set to exactly the top.
    scroolRect->SetVerticalNormalizedPosition(1);
    scroolRect->SetNormalizedPosition({1, 1});
}
