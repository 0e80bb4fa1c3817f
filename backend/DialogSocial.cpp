/*
 * Builds a list of high-score rows for either the public or the friends board. A load runs in two
 * asynchronous steps: a page of scores is fetched and kept in mCurrentScoreData, then the profiles
 * of its users are fetched and joined to those scores by user id. Both answers carry the
 * generation number of the load that asked for them, so a change of tab makes the earlier ones
 * fall away. The tab handlers start a load first and then switch off the opposite tab.
 */
#include "backend/DialogSocial.h"

#include "backend/LeaderboardUserController.h"
#include "backend/ServicesManager.h"
#include "backend/TapButtonController.h"
#include "engine/core/World.h"

void DialogSocial::OnOpen(const std::string& data) {
    BaseGameDialog::OnOpen(data);
    // Without an authenticated platform user the tabs get no handlers here and nothing is loaded.
    if (ServicesManager::Platform().localUser().authenticated) OpenAndInit();
}

void DialogSocial::OpenAndInit() {
    engine::Ref<DialogSocial> self(this);
    if (mGlobalTap)
        mGlobalTap->Init(true, [self] {
            if (self) self->ShowGlobalLeaderboard();
        });
    if (mFriendTap)
        mFriendTap->Init(false, [self] {
            if (self) self->ShowFriendLeaderboard();
        });
    LoadLeaderBoard(true);
}

void DialogSocial::ShowGlobalLeaderboard() {
    LoadLeaderBoard(true);
    if (mFriendTap) mFriendTap->DeActiveTap();
}

void DialogSocial::ShowFriendLeaderboard() {
    LoadLeaderBoard(false);
    if (mGlobalTap) mGlobalTap->DeActiveTap();
}

void DialogSocial::OnInviteClicked() {
    if (auto handler = onInviteBtnClicked) handler(gameObject());
}

void DialogSocial::LoadLeaderBoard(bool isGlobal) {
    // Raised before anything else, so requests still under way are outdated even when there is no
    // services object to send a new one.
    const uint64_t gen = ++generation_;
    if (mLeaderBoardContentTf) {
        // A separate vector of the rows, so the loop does not depend on the child list while rows
        // are being destroyed.
        std::vector<engine::GameObject*> rows = mLeaderBoardContentTf->children();
        for (auto* row : rows) engine::Destroy(row);
    }
    auto* services = ServicesManager::instance();
    if (!services) return;
    engine::Ref<DialogSocial> self(this);
    services->LoadLeaderBoardData(isGlobal,
                                  static_cast<int>(platform::sdk::LeaderboardTimeSpan::AllTime),
                                  [self, gen](const std::optional<ScorePage>& page) {
                                      if (self && self->generation_ == gen)
                                          self->LoadScoresCallback(page);
                                  });
}

void DialogSocial::LoadScoresCallback(const std::optional<ScorePage>& data) {
    // Stored even when there is no page, so FindUserScore cannot match against the previous board.
    mCurrentScoreData = data;
    auto* services = ServicesManager::instance();
    if (!data || data->scores.empty() || !services) return;
    std::vector<std::string> ids;
    for (const auto& s : data->scores) ids.push_back(s.userID);
    engine::Ref<DialogSocial> self(this);
    // The profile request belongs to the same load, so the number is read and not raised.
    const uint64_t gen = generation_;
    services->LoadUsersFromIDs(ids, [self, gen](const std::vector<UserProfile>& profiles) {
        if (self && self->generation_ == gen) self->ShowContents(profiles);
    });
}

std::optional<platform::sdk::LeaderboardScore> DialogSocial::FindUserScore(
    const std::string& id) const {
    if (!mCurrentScoreData) return std::nullopt;
    for (const auto& s : mCurrentScoreData->scores)
        if (s.userID == id) return s;
    return std::nullopt;
}

void DialogSocial::ShowContents(const std::vector<UserProfile>& profiles) {
    auto* world = engine::World::Current();
    if (!world || !mLeaderBoardContentTf || !LeaderboardTemplate) return;
    const std::string localId = ServicesManager::Platform().localUser().id;
    for (const auto& profile : profiles) {
        // Rows follow the order of the profiles; a profile without a score in the stored page gets
        // no row.
        auto score = FindUserScore(profile.id);
        if (!score) continue;
        engine::GameObject* row =
            world->Instantiate(LeaderboardTemplate, mLeaderBoardContentTf.get());
        if (!row) continue;
        row->rect().localScale = {1, 1, 1};
        row->SetActive(true);
        if (auto* controller = row->GetComponent<LeaderboardUserController>())
            controller->Init(score->rank, profile.userName, score->value, profile.id == localId);
    }
}
