// The backend test screen against the local backend's older cell calls: its rows, uploads and
// downloads, typing into its fields, a screenshot, and the app opening it.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/ImageConversion.h"
#include "engine/gfx/render/SoftwareRenderer.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "scenes/BackendTestScene.h"
#include "tests/backend/BackendFixture.h"
#include "tests/support/Shell.h"
#include "toolkit/Test.h"

using namespace vh::test;
namespace be = vh::test::backend;
namespace fs = std::filesystem;

namespace {

constexpr const char* kGameInfo = "6a1f3c5e7b9d2f4a6c8e0b1d";  // the account's default

// Opens the backend test screen over a signed-in or signed-out SDK. SignIn and SeedCell come
// before Open, which clears the recorded requests and sets `screen`; Object, Press, Type's fields
// and Rows all need that pointer.
class BackendTestScreenTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // The fixed size keeps the pixel position read by the screenshot test on the same spot.
        engine::Screen::SetSize(1280, 720);
        // Open loads the scene by this name, so it is registered before any test body runs.
        engine::Scenes::Register(scenes::kBackendTestScene, &scenes::BuildBackendTestScene);
        StartSdk();
    }
    void SignIn() {
        // One sign-in code ties the SDK's session to the backend's player. The game data record is
        // added for that player and the same game info id goes to Setup; `gameData` is then the
        // key for reading the cells back from the backend.
        Login("screen");
        player = backend->PlayerIdForAuthCode("screen");
        gameData = backend->AddGameData(player, kGameInfo);
        sdk->Setup(kGameInfo);
    }
    ::Test* Open() {
        world().LoadSceneNow(scenes::kBackendTestScene);
        Step();
        // Requests sent while the scene starts are waited out and then dropped, so later counts
        // cover only what the test itself causes.
        EXPECT_TRUE(Settle());
        backend->ClearRequests();
        screen = engine::FindObjectOfType<::Test>();
        return screen;
    }
    engine::GameObject* Object(const std::string& path) { return screen->gameObject()->Find(path); }
    bool Press(const std::string& button) {
        // A missing object, an object without a Button and a click that is not taken all give
        // false.
        auto* obj = Object("FunctionPanel/" + button);
        auto* b = obj ? obj->GetComponent<engine::Button>() : nullptr;
        return b && b->Click();
    }
    void Type(engine::Ref<engine::InputField>& field, const std::string& text) {
        field->SetText(text);
    }
    // A cell holding `bytes`, uploaded as another device would.
    std::string SeedCell(const std::string& bytes, int hours) {
        // Goes through the SDK and not the screen, so seeding needs no open scene. The requests
        // are cleared afterwards to keep it out of a test's counts.
        const std::string file = WriteFile("seed.sav", bytes);
        Answer<CloudCellUploadResult> up;
        sdk->UploadSave(file, "", hours, 2, up.ok(), up.fail());
        EXPECT_TRUE(Wait([&] { return up.done(); }));
        backend->ClearRequests();
        return up.value ? up.value->id : "";
    }
    // Walks the content's children afresh on each call, in their order, and skips those without a
    // TestCell.
    std::vector<TestCell*> Rows() {
        std::vector<TestCell*> rows;
        for (auto* child : screen->cellContent->children())
            if (auto* c = child->GetComponent<TestCell>()) rows.push_back(c);
        return rows;
    }
    // `n` is the number of rows after the press, not of cells, because a listing keeps the earlier
    // rows: two cells give 2, and listing again with a third cell gives 2 + 3 = 5.
    bool ListRows(size_t n) {
        return Press("GetSaveList") && Wait([&] { return Rows().size() == n; }) && Settle();
    }

    std::string player, gameData;
    ::Test* screen = nullptr;
};

// The game info id is checked here because this test never calls Setup: the account's default must
// already be in place.
TEST_F(BackendTestScreenTest, SignedOutThePanelTakesNoTouches) {
    Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->functionPanel->raycastTarget);
    EXPECT_EQ(screen->status->text, "Not signed in to the backend");
    EXPECT_EQ(sdk->gameInfoID, kGameInfo);
}

TEST_F(BackendTestScreenTest, ListingShowsOneRowPerCellAndListingAgainAddsASecondSet) {
    SignIn();
    const std::string a = SeedCell("first save", 3);
    const std::string b = SeedCell("second save", 12);
    Open();
    EXPECT_TRUE(screen->functionPanel->raycastTarget);
    EXPECT_EQ(screen->status->text, "Signed in to the backend");
    ASSERT_TRUE(ListRows(2));
    const auto cells = backend->OlderCells(gameData);
    // Rows follow the backend's cell order, so index 1 is the second seeded cell in both lists.
    TestCell* row = Rows()[1];
    EXPECT_EQ(row->id->text, "ID: " + b);
    EXPECT_EQ(row->hours->text, "Hours: 12");
    EXPECT_EQ(row->synched->text, "IsSynched: True");
    EXPECT_EQ(row->dateUpdated->text, "DateUpdated: " + cells[1].datePlayUpdate);
    EXPECT_EQ(row->url->text, "URL: " + backend->baseUrl() + "/storage/older/" + b);
    EXPECT_EQ(row->checksum->text, "CKS: " + cells[1].checkSum);
    EXPECT_EQ(Rows()[0]->id->text, "ID: " + a);

    // A cell without a file yet shows so.
    Answer<CloudCellDataResult> empty;
    // Creates the cell without an upload, which is what leaves its row unsynched and its URL
    // blank.
    sdk->CreateGameCell(empty.ok(), empty.fail());
    ASSERT_TRUE(Wait([&] { return empty.done(); }));
    ASSERT_TRUE(ListRows(5));
    auto rows = Rows();
    // Rows 0 and 1 belong to the first listing and rows 2 to 4 to the second, so row 2 is the
    // first cell again and row 4 the one without a file.
    EXPECT_EQ(rows[2]->id->text, "ID: " + a) << "the second listing follows the first";
    EXPECT_EQ(rows[4]->synched->text, "IsSynched: False");
    EXPECT_EQ(rows[4]->url->text, "URL: ");
    // The new rows get a frame for their layout before their rectangles are compared. Screen y
    // grows upwards, so a lower row has the smaller y.
    Step();
    EXPECT_LT(engine::RectLayout::ScreenRect(*rows[2]->gameObject()).y,
              engine::RectLayout::ScreenRect(*rows[1]->gameObject()).y)
        << "below the earlier rows";
}

TEST_F(BackendTestScreenTest, UploadsGoIntoANewCellOrTheNamedOne) {
    SignIn();
    Open();
    WriteFile("uploads/mine.sav", "my save");
    Type(screen->cellPathUpload, "uploads/mine.sav");
    ASSERT_TRUE(Press("UploadSave"));
    // The request shows that the upload was sent; Settle then lets it finish before the backend's
    // cells are read.
    ASSERT_TRUE(Wait([&] { return !backend->Requests(be::kSaveGameCell).empty(); }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(backend->Requests(be::kCreateGameCell).size(), 1u) << "an empty id: a new cell";
    auto upload = backend->Last(be::kSaveGameCell);
    EXPECT_EQ(upload->field("hoursNumber").value_or(""), "1");
    EXPECT_EQ(upload->field("platformOs").value_or(""), "Android");
    auto cells = backend->OlderCells(gameData);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].file.value_or(""), "my save");

    // Starts the count again, so the check for no create request covers the second upload alone.
    backend->ClearRequests();
    WriteFile("uploads/mine.sav", "my save, later");
    // With the cell's own id the new text must replace the old one in place: still one cell, with
    // other contents.
    Type(screen->cellIdUpload, cells[0].id);
    ASSERT_TRUE(Press("UploadSave"));
    ASSERT_TRUE(Wait([&] { return !backend->Requests(be::kSaveGameCell).empty(); }));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(backend->Requests(be::kCreateGameCell).empty());
    cells = backend->OlderCells(gameData);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].file.value_or(""), "my save, later");
}

TEST_F(BackendTestScreenTest, ADownloadWritesOnlyOnSuccessAndOnlyInsideTheDataFolder) {
    SignIn();
    const std::string id = SeedCell("cloud bytes", 1);
    Open();
    // TestMain turns logging off unless asked otherwise, which would leave the captures below with
    // nothing to find.
    engine::Log::SetLevel(engine::Log::Level::Info);
    const std::string target = engine::Files::Data("downloads/got.sav").string();
    // A file already at the target shows whether a failed download touches it.
    ASSERT_TRUE(engine::Files::WriteAtomic(target, "kept"));

    // The file request fails: the target stays.
    backend->Script(be::kOlderDownload, Scripted::HttpError(500));
    Type(screen->cellIdDownload, id);
    Type(screen->cellPathDownload, "downloads/got.sav");
    {
        // Each attempt has a capture of its own, so a line from one cannot satisfy or spoil the
        // check of another.
        LogCapture log;
        ASSERT_TRUE(Press("DownloadSave"));
        ASSERT_TRUE(Wait([&] { return !backend->Requests(be::kOlderDownload).empty(); }));
        ASSERT_TRUE(Settle());
        // The checks that follow are for things that must not happen, so a late write or log line
        // gets time to show up.
        Linger(0.1);
        EXPECT_EQ(engine::Files::ReadText(target), "kept");
        EXPECT_FALSE(log.Contains("Download done"));
    }
    {
        LogCapture log;
        // The fields are unchanged and the scripted error was for one request, so the same press
        // now brings the file.
        ASSERT_TRUE(Press("DownloadSave"));
        ASSERT_TRUE(Wait([&] { return log.Contains("Download done"); }));
        EXPECT_EQ(engine::Files::ReadText(target), "cloud bytes");
    }
    // An unknown cell: no row, no file, no message.
    {
        LogCapture log;
        backend->ClearRequests();
        // An id in the usual form that belongs to no cell: the lookup is still sent, and the flow
        // must end there without a file request.
        Type(screen->cellIdDownload, "65f1a2b3ffffffffffffffff");
        Type(screen->cellPathDownload, "downloads/unknown.sav");
        ASSERT_TRUE(Press("DownloadSave"));
        ASSERT_TRUE(Wait([&] { return !backend->Requests(be::kGetGameCell).empty(); }));
        ASSERT_TRUE(Settle());
        Linger(0.1);
        EXPECT_FALSE(engine::Files::Exists(engine::Files::Data("downloads/unknown.sav")));
        EXPECT_TRUE(backend->Requests(be::kOlderDownload).empty());
        EXPECT_TRUE(log.lines().empty());
        EXPECT_TRUE(Rows().empty());
    }
    // Paths outside the data folder are refused before anything is asked.
    for (const std::string path :
         {"/tmp/got.sav", "../got.sav", "downloads/../../got.sav", "", "downloads/"}) {
        // The cases are an absolute path, a climb at the start, a climb behind a folder, an empty
        // path and a folder without a file name. The third resolves to the same place as
        // "../got.sav". The trace names the case that failed, since they share the checks.
        SCOPED_TRACE(path);
        LogCapture log;
        backend->ClearRequests();
        Type(screen->cellIdDownload, id);
        Type(screen->cellPathDownload, path);
        // The button still takes the press; the refusal shows as a log line and a request count of
        // zero.
        ASSERT_TRUE(Press("DownloadSave"));
        Linger(0.05);
        EXPECT_EQ(backend->RequestCount(), 0u);
        EXPECT_TRUE(log.Contains("refused")) << "a log line";
    }
    // Both climbing paths would end up at this one file in the parent folder, so a single check
    // covers them.
    EXPECT_FALSE(engine::Files::Exists(engine::Files::DataPath().parent_path() / "got.sav"));
}

TEST_F(BackendTestScreenTest, TypingIntoAField) {
    Open();
    engine::Keyboard* kb = engine::InputSystem::AddKeyboard();
    // A frame down and a frame up make each key a separate press.
    auto press = [&](engine::Key k) {
        engine::InputSystem::PressKey(k, kb);
        Step();
        engine::InputSystem::ReleaseKey(k, kb);
        Step();
    };
    engine::InputField* field = screen->cellPathDownload.get();
    // Selecting the field is not enough to type into it: the first Enter focuses it, and the Enter
    // after the text ends the editing.
    field->Select();
    Step();
    press(engine::Key::Enter);
    ASSERT_TRUE(field->isFocused());
    // The keys up to S give "a/d1.s"; Backspace takes the s away and W makes it "a/d1.w".
    for (auto k : {engine::Key::A, engine::Key::Slash, engine::Key::D, engine::Key::Digit1,
                   engine::Key::Period, engine::Key::S, engine::Key::Backspace, engine::Key::W})
        press(k);
    // Shift stays down for the whole Minus press, which turns it into the underscore at the end.
    engine::InputSystem::PressKey(engine::Key::LeftShift, kb);
    press(engine::Key::Minus);
    engine::InputSystem::ReleaseKey(engine::Key::LeftShift, kb);
    EXPECT_EQ(field->text(), "a/d1.w_") << "typed keys do not navigate";
    EXPECT_EQ(engine::EventSystem::current()->currentSelectedGameObject(), field->gameObject());
    press(engine::Key::Enter);
    EXPECT_FALSE(field->isFocused());
    // Leaving the field keeps its text, and the placeholder stays hidden because the field is not
    // empty.
    EXPECT_EQ(field->textComponent->text, "a/d1.w_");
    EXPECT_FALSE(field->placeholder->gameObject()->activeSelf());
}

// The screen listing cells, as a developer sees it (TOOLKIT_SCREENSHOT_DIR).
TEST_F(BackendTestScreenTest, ScreenshotOfTheListedCells) {
    SignIn();
    SeedCell("first save", 3);
    SeedCell("second save", 12);
    // The cell without a file is the third of the three rows waited for below.
    Answer<CloudCellDataResult> empty;
    sdk->CreateGameCell(empty.ok(), empty.fail());
    ASSERT_TRUE(Wait([&] { return empty.done(); }));
    Open();
    Type(screen->cellPathDownload, "downloads/cell.sav");
    ASSERT_TRUE(ListRows(3));
    // Lets the new rows be laid out before the picture is taken.
    Step(2);
    engine::SoftwareRenderer renderer;
    renderer.Render();
    ASSERT_TRUE(engine::Files::CreateDirectory(TOOLKIT_SCREENSHOT_DIR));
    std::string why;
    ASSERT_TRUE(renderer.WritePNG(
        (fs::path(TOOLKIT_SCREENSHOT_DIR) / "backend_test_cells.png").string(), &why))
        << why;
    // The first row's strip, right of the panel.
    const engine::Color32 strip = renderer.frame().GetPixel32(1200, 720 - 120);
    // Pixel rows count from the bottom, so 720 - 120 = 600 lies 120 pixels below the top edge. The
    // tolerance accepts a red value from 40 to 52.
    EXPECT_NEAR(strip.r, 46, 6);
}

// Runs the built app as a child process, so it uses a plain TEST without the fixture's world or
// backend.
TEST(BackendTestScreenAppTest, TheAppOpensTheScreen) {
    // Holds both the app's data and the screenshot, and is removed when the test ends.
    TempDir dir;
    const std::string shot = (dir / "screen.png").string();
    // Without the display variables and with SDL's dummy audio driver, the run needs neither a
    // screen nor a sound device.
    ShellRun r = Shell(std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy ") +
                       APP_PROGRAM + " --headless --data " + dir.path().string() +
                       " --scene BackendTest --frames 20 --screenshot " + shot);
    ASSERT_EQ(r.code, 0) << r.output;
    auto bytes = engine::Files::ReadAll(shot);
    ASSERT_TRUE(bytes);
    auto image = engine::ImageConversion::Decode(*bytes);
    ASSERT_TRUE(image);
    // The "List cells" button, from the top-left: rows are kept bottom-up.
    const size_t at = (static_cast<size_t>(image->height - 1 - 140) * image->width + 100) * 4;
    // Each pixel takes four bytes, and `at` is its red one. In a 1280 by 720 image the row is 720
    // - 1 - 140 = 579, so `at` is (579 * 1280 + 100) * 4 = 2964880.
    EXPECT_NEAR(image->pixels[at], 64, 8);
    EXPECT_NEAR(image->pixels[at + 1], 115, 8);
    EXPECT_NEAR(image->pixels[at + 2], 217, 8);
}

}  // namespace
