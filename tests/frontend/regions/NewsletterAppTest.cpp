// The real app by keys: the main menu's newsletter button opens the newsletter dialog, the
// address is typed, both agreements ticked and OK sends it to the local backend program, which
// holds that address; success closes the dialog and stores "HideSubscribeDialog". The backend
// answers "subscribed" only for the address escaped exactly once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/io/Files.h"
#include "tests/support/AppFiles.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/Shell.h"
#include "tests/support/WorldFixture.h"

namespace {

namespace fs = std::filesystem;

// Scripted key presses, one after another from a frame on.
class KeyScript {
public:
    explicit KeyScript(int frame) : frame_(frame) {}
    KeyScript& Tap(const std::string& key, int gap = 12) {
        Add(key + "@" + std::to_string(frame_) + "-" + std::to_string(frame_ + 2));
        frame_ += gap;
        return *this;
    }
    KeyScript& Wait(int frames) {
        frame_ += frames;
        return *this;
    }
    // Lower-case letters, digits, "." and "@" (Shift and 2).
    KeyScript& Type(const std::string& text) {
        for (char c : text) {
            if (c == '@') {
                Add("leftShift@" + std::to_string(frame_) + "-" + std::to_string(frame_ + 6));
                Add("2@" + std::to_string(frame_ + 2) + "-" + std::to_string(frame_ + 4));
                frame_ += 12;
            } else if (c == '.') {
                Tap("period");
            } else {
                Tap(std::string(1, c));
            }
        }
        return *this;
    }
    int frame() const { return frame_; }
    const std::string& text() const { return text_; }

private:
    void Add(const std::string& item) { text_ += (text_.empty() ? "" : ",") + item; }
    int frame_;
    std::string text_;
};

// The menu takes keys from about this frame (its intro done); from its default button, Start,
// these keys reach the newsletter button.
constexpr int kMenuReady = 150;
constexpr const char* kToNewsletterButton[] = {"rightArrow", "downArrow"};

class NewsletterAppTest : public ::testing::Test {
protected:
    // A settings file that points the app at the backend at `url`, as scripts/run writes it.
    fs::path SettingsFor(const std::string& url) {
        return vh::test::BackendSettingsFile(VH_APP, dir.path(), url);
    }
    int Pref(const std::string& key) { return vh::test::StoredInt(data, key).value_or(-9); }

    vh::test::TempDir dir;
    fs::path data = dir.path() / "data";
};

TEST_F(NewsletterAppTest, FromTheMainMenuAnAddressTypedAndSentSignsUp) {
    vh::test::ServerProcess backend;
    ASSERT_TRUE(backend.Start(STUDIO_BACKEND_PROGRAM, {"--subscriber", "a.b@c.d"}));
    const std::string run =
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "
        "VARNHOLD_LOG=info VARNHOLD_SETTINGS=" +
        SettingsFor(backend.firstLine()).string() + " " + VH_APP +
        " --headless --scene MainMenu --size 1280x720 --data " + data.string();

    // The newsletter button, then in its dialog: up from the first box to the field, Enter
    // to type, the address, Enter; down and Enter on each agreement box; down twice to OK.
    KeyScript keys(kMenuReady);
    for (const char* key : kToNewsletterButton) keys.Tap(key);
    keys.Tap("enter", 40).Tap("upArrow").Tap("enter").Type("a.b@c.d").Tap("enter");
    keys.Tap("downArrow")
        .Tap("enter")
        .Tap("downArrow")
        .Tap("enter")
        .Tap("downArrow")
        .Tap("downArrow");
    const int beforeOk = keys.frame();
    keys.Tap("enter");
    const std::string dialogShot = (dir.path() / "newsletter.png").string();
    auto r = vh::test::Shell(run + " --frames " + std::to_string(beforeOk - 2) + " --keys " +
                             keys.text() + " --screenshot " + dialogShot);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("OpenDialog: DialogSubscribeNews"), std::string::npos) << r.output;
    EXPECT_EQ(Pref("HideSubscribeDialog"), -9) << "nothing stored before OK";

    // The same, with OK and time for the answer.
    fs::remove_all(data);
    const std::string after = (dir.path() / "after.png").string();
    r = vh::test::Shell(run + " --frames " + std::to_string(keys.frame() + 180) + " --keys " +
                        keys.text() + " --screenshot " + after);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(Pref("HideSubscribeDialog"), 1) << r.output;
    EXPECT_EQ(r.output.find("OpenDialog: DialogConfirmation"), std::string::npos)
        << "no failure notice\n"
        << r.output;
    EXPECT_EQ(backend.Stop(), 0);

    // Kept for looking at.
    const fs::path shots = VH_SCREENSHOT_DIR;
    engine::Files::CreateDirectory(shots);
    fs::copy_file(dialogShot, shots / "newsletter_app.png", fs::copy_options::overwrite_existing);
    fs::copy_file(after, shots / "newsletter_app_after.png", fs::copy_options::overwrite_existing);
}

}  // namespace
