// The rewind widget in the real "Game" scene: its cooldown, ring, question and the rewind the
// session then plays back.
#include "tests/emulation/session/GameFixture.h"

using namespace sessiontest;

namespace {

// The tests write the widget's fields to skip or hold its cooldown and answer the question through
// its button handlers. A full round runs from the end of the cooldown through the rewind button to
// a question with the host paused; yes plays the history back and restarts the cooldown, while no
// just resumes.
class RewindWidgetTest : public GameSceneTest {
protected:
    // Ends the cooldown at once.
    void MakeReady(DialogRewind* w) {
        // Just above zero, so that the next frame's countdown crosses it and the widget makes
        // itself ready. This needs running play, as a paused host holds the cooldown.
        w->m_TimeCooldown = 0.001f;
        Step();
        ASSERT_TRUE(w->m_CanRewind);
    }
    Dialog2Buttons* Question() { return dynamic_cast<Dialog2Buttons*>(TopDialog()); }
    // The latest attribution event of that name (held until the service starts).
    const AnalyticsManager::Params* LastEvent(const std::string& name) {
        auto* a = AnalyticsManager::instance();
        // Walks from the newest entry back, so an older event of the same name is not picked. The
        // result points into the pending list and should be read before that list changes.
        for (auto it = a->_listPendingEvents.rbegin(); it != a->_listPendingEvents.rend(); ++it)
            if (it->first == name) return &it->second;
        return nullptr;
    }
};

TEST_F(RewindWidgetTest, TheCooldownCountsOnlyWhileThePlayIsUnpaused) {
    StartGame();
    DialogRewind* w = rewind();
    EXPECT_FLOAT_EQ(w->m_TimeCooldownMax, 30);
    EXPECT_FALSE(w->m_TextCooldown->gameObject()->activeSelf());
    Advance(10);
    EXPECT_NEAR(w->m_TimeCooldown, 20, 0.05);
    EXPECT_FALSE(w->rewindButton->interactable());
    ASSERT_TRUE(ClickPause());
    Advance(12);
    EXPECT_NEAR(w->m_TimeCooldown, 20, 0.05) << "not while the pause menu is up";
    ASSERT_TRUE(ClickResume());
    // 10 s before the pause and 19.5 s now make 29.5 s of play; the 12 s in the menu do not count.
    // The 0.6 s further down brings it to 30.1 s.
    Advance(19.5);
    EXPECT_FALSE(w->m_CanRewind);
    EXPECT_FALSE(w->rewindButton->interactable()) << "30 s of unpaused play, not yet";
    Advance(0.6);
    EXPECT_TRUE(w->m_CanRewind);
    EXPECT_TRUE(w->rewindButton->interactable());
    EXPECT_EQ(w->m_TextCooldown->text, "time\nrewind");
    EXPECT_FALSE(w->m_CooldownObject->activeSelf()) << "the ring is gone";
}

TEST_F(RewindWidgetTest, TheRingIsASectorOfTheRemainingShareLessOneDegree) {
    StartGame();
    DialogRewind* w = rewind();
    host()->PauseGame();  // holds the cooldown where it is set
    // Half of the 30 s cooldown, so the ring spans 360 * 15 / 30 = 180 degrees.
    w->m_TimeCooldown = 15;
    Step();
    EXPECT_EQ(w->m_TextCooldown->text, "00:15s");
    ASSERT_TRUE(w->m_CooldownObject->activeSelf());
    const engine::Mesh* mesh = w->m_MeshFilter->mesh.get();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->triangleCount(), 179) << "MakeCircle(180): 179 degrees";
    // Index 0 is the centre and index n lies on the rim at n - 1 degrees, so the last one, 181, is
    // at 180 degrees.
    EXPECT_EQ(mesh->vertexCount(), 182);
    const auto& v = mesh->vertices();
    EXPECT_EQ(v[0], engine::Vector3(0, 0, 0));
    EXPECT_EQ(v[1], engine::Vector3(0, 38, 0));
    EXPECT_NEAR(v[2].x, -38 * std::sin(3.14159265 / 180), 1e-3) << "turning counter-clockwise";
    EXPECT_NEAR(v[181].x, -38 * std::sin(180 * 3.14159265 / 180), 1e-2);
    EXPECT_NEAR(v[181].y, 38 * std::cos(180 * 3.14159265 / 180), 1e-2);
    const std::vector<int> first(mesh->triangles().begin(), mesh->triangles().begin() + 3);
    // The rim runs counter-clockwise, so taking point 2 before point 1 makes each triangle turn
    // clockwise.
    EXPECT_EQ(first, (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(w->m_MeshRenderer->sortingOrder, 100);

    // Three degrees still draw two triangles; at two degrees the whole ring is hidden instead of
    // leaving a single sliver.
    w->MakeCircle(3);
    EXPECT_TRUE(w->m_CooldownObject->activeSelf());
    EXPECT_EQ(w->m_MeshFilter->mesh->triangleCount(), 2);
    w->MakeCircle(2);
    EXPECT_FALSE(w->m_CooldownObject->activeSelf());

    // Seconds are cut off, not rounded: 75.9 becomes 75, which is one minute and 15 seconds.
    w->m_TimeCooldown = 75.9f;
    Step();
    EXPECT_EQ(w->m_TextCooldown->text, "01:15s");
}

TEST_F(RewindWidgetTest, AnAcceptedRewindPlaysTheHistoryBackAndRestartsTheCooldown) {
    StartGame();
    player.Linger(1.5);
    DialogRewind* w = rewind();
    MakeReady(w);
    const uint32_t before = CoreFrame();
    // Makes sure there is enough history for the later check, below frame 5, to prove a real jump
    // back.
    ASSERT_GT(before, 30u);

    w->OnRewindButtonClicked();
    EXPECT_EQ(host()->State(), ConsoleState::Pausing) << "paused without the pause menu";
    EXPECT_EQ(scene()->dialogPause.get(), nullptr);
    ASSERT_NE(Question(), nullptr);
    EXPECT_EQ(Question()->txtTitle->text, "REWIND");
    EXPECT_EQ(Question()->txtContent->text, "Go back 15 seconds in time and try again?");
    EXPECT_FALSE(TouchControlManager::canShowControl);
    EXPECT_FALSE(GameInputController::instance()->isEnableUpdate);
    w->OnRewindButtonClicked();  // the rewind key twice: one question
    EXPECT_EQ(OpenCount(), 1u);
    const float cooldownAtQuestion = w->m_TimeCooldown;
    Advance(1);
    EXPECT_EQ(w->m_TimeCooldown, cooldownAtQuestion) << "held while the question is up";

    // Taken before the answer, so that core steps made during the playback can be told from
    // earlier ones.
    const int updates = probe->updates;
    Question()->OnButtonYesClicked();
    const AnalyticsManager::Params* status = LastEvent("rewind");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(*status,
              (std::vector<std::pair<std::string, std::string>>{{"rewind_status", "accepted"}}));
    const AnalyticsManager::Params* view = LastEvent("sd_content_view_end");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(*view, (std::vector<std::pair<std::string, std::string>>{
                         {"adLocation", "rewind"}, {"af_ad_type", "interstitial"}}));
    EXPECT_EQ(engine::Prefs::GetInt("key_rewindCount"), 1);
    EXPECT_FALSE(w->m_CanRewind);
    EXPECT_FLOAT_EQ(w->m_TimeCooldown, 30);
    EXPECT_TRUE(host()->isPlayingRewindVideo);
    EXPECT_TRUE(GameInputController::instance()->isEnableUpdate);
    EXPECT_TRUE(w->m_MeshRenderer->enabled());

    // stepped is sampled before each Step, so steps made once the playback has ended are not
    // counted. The limit of 2000 ends the loop if the playback never finishes.
    int shown = 0, stepped = 0;
    while (host()->isPlayingRewindVideo && shown < 2000) {
        stepped = probe->updates - updates;
        Step();
        ++shown;
    }
    EXPECT_GT(shown, 30) << "one history frame a display frame";
    // At most the step that was under way when the question was answered.
    EXPECT_LE(stepped, 1) << "the thread does not step meanwhile";
    EXPECT_EQ(host()->State(), ConsoleState::Playing);
    EXPECT_LT(CoreFrame(), 5u) << "a short game rewinds to its start";
    EXPECT_FALSE(w->rewindButton->interactable());
    Advance(1);
    // Close to 29 after one second of play means that the playback itself used up next to nothing
    // of the new cooldown.
    EXPECT_NEAR(w->m_TimeCooldown, 29, 0.1) << "the new cooldown runs";
}

TEST_F(RewindWidgetTest, ADeclinedRewindResumesAtOnceAndStaysReady) {
    StartGame();
    DialogRewind* w = rewind();
    MakeReady(w);
    w->OnRewindButtonClicked();
    ASSERT_NE(Question(), nullptr);
    // Declining spends nothing: the widget stays ready, no new cooldown starts and the stored
    // count remains 0.
    Question()->OnButtonNoClicked();
    EXPECT_EQ(host()->State(), ConsoleState::Playing);
    EXPECT_TRUE(w->m_CanRewind);
    const AnalyticsManager::Params* status = LastEvent("rewind");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ((*status)[0].second, "declined");
    EXPECT_EQ(engine::Prefs::GetInt("key_rewindCount"), 0);
    Step(40);  // the question is gone 0.5 s after it closed
    w->OnRewindButtonClicked();
    ASSERT_NE(Question(), nullptr) << "ready again";
    player.Back();
    EXPECT_EQ(host()->State(), ConsoleState::Playing) << "the back key declines too";
}

}  // namespace
