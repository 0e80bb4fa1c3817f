/*
 * Builds a developer screen in code: a panel of buttons and input fields on the left, and a
 * clipped one-column list on the right. Small helpers create one kind of element each and hand it
 * back, so that the builder can store it in a field of the component Test or bind its click. The
 * managers come first, then the canvas, then Test, and the widgets last because they are tied to
 * Test as they are made. List rows are not built here; Test receives a prefab that wraps BuildRow.
 */
#include "scenes/BackendTestScene.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/InputField.h"
#include "scenes/MainMenu.h"
#include "scenes/TemplateKit.h"
#include "toolkit/Test.h"

namespace scenes {

namespace {

using engine::GameObject;
using engine::TextAnchor;
using engine::Vector2;

constexpr engine::Color kBackground{0.07f, 0.08f, 0.11f, 1};
constexpr engine::Color kField{0.05f, 0.06f, 0.08f, 1};
constexpr engine::Color kMuted{0.62f, 0.66f, 0.75f, 1};
constexpr engine::Color kAccent{0.55f, 0.75f, 1, 1};
// Used for both the row's own size and the grid's cell. Six lines of 22 at steps of 23, starting
// 10 below the top, end at 10 + 5 * 23 + 22 = 147, so 9 units stay free below.
constexpr float kRowHeight = 156;

// Both anchors are one point, so `size` is the real size and `pos` the middle of the label: the
// title at x 430, 800 wide, starts at 30, flush with the function panel.
engine::Text* Line(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 pos,
                   Vector2 size, const std::string& text, int fontSize, engine::Color color,
                   TextAnchor align = TextAnchor::MiddleLeft) {
    engine::Text* t =
        kit::Label(*kit::Child(parent, name, anchor, anchor, pos, size), fontSize, align, text);
    t->color = color;
    return t;
}

// A one-line field with its text and placeholder, top-left anchored at `pos`.
engine::InputField* Field(GameObject& parent, const std::string& name, Vector2 pos,
                          const std::string& hint) {
    GameObject* obj = kit::Child(parent, name, {0, 1}, {0, 1}, pos, {360, 44});
    // With the pivot in the top-left corner, `pos` is that corner: the field at -122 is 44 high,
    // ends at -166 and leaves 8 units before the one at -174.
    obj->rect().pivot = {0, 1};
    auto* back = obj->AddComponent<engine::Image>();
    back->color = kField;
    auto* field = obj->AddComponent<engine::InputField>();
    field->targetGraphic = back;
    field->characterLimit = 200;
    // The text stretches with the field less 24 units, 12 on each side. The placeholder below uses
    // the same rect, so the hint and the typed text start at the same spot.
    GameObject* text = kit::Child(*obj, "Text", {0, 0}, {1, 1}, {0, 0}, {-24, 0});
    field->textComponent = kit::Label(*text, 19, TextAnchor::MiddleLeft);
    GameObject* hintObj = kit::Child(*obj, "Placeholder", {0, 0}, {1, 1}, {0, 0}, {-24, 0});
    engine::Text* placeholder = kit::Label(*hintObj, 19, TextAnchor::MiddleLeft, hint);
    placeholder->color = kMuted;
    placeholder->fontStyle = engine::FontStyle::Italic;
    field->placeholder = placeholder;
    return field;
}

// Returns the button unbound; the caller ties it to a method of Test. The pivot moves to the
// top-left corner, so `y` is the upper edge.
kit::BuiltButton Action(GameObject& parent, const std::string& name, float y,
                        const std::string& label) {
    kit::BuiltButton b = kit::MakeButton(parent, name, {0, 1}, {20, y}, {360, 46}, label, 21);
    b.object->rect().pivot = {0, 1};
    return b;
}

// One listed cell: six lines over a row strip.
void BuildRow(GameObject& root) {
    root.rect().sizeDelta = {780, kRowHeight};
    root.AddComponent<engine::Image>()->color = kit::kRow;
    auto* cell = root.AddComponent<TestCell>();
    // Pointers to the cell's fields let one loop create and store the labels; their order here is
    // the order of the lines from top to bottom.
    engine::Ref<engine::Text>* lines[] = {&cell->id,          &cell->hours, &cell->synched,
                                          &cell->dateUpdated, &cell->url,   &cell->checksum};
    float y = -10;
    for (auto* line : lines) {
        GameObject* obj = kit::Child(root, "Line", {0, 1}, {1, 1}, {0, y}, {-32, 22});
        obj->rect().pivot = {0.5f, 1};
        engine::Text* t = kit::Label(*obj, 17, TextAnchor::MiddleLeft);
        // A long address or checksum runs on in one line instead of wrapping into the line below;
        // the list's mask cuts off what sticks out.
        t->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
        *line = t;
        y -= 23;
    }
    cell->id->color = kAccent;
    cell->id->fontStyle = engine::FontStyle::Bold;
}

}  // namespace

void BuildBackendTestScene(engine::Scene&) {
    BuildAppManagers();
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<engine::Canvas>();
    auto* scaler = root->AddComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    scaler->matchWidthOrHeight = 0.5f;
    GameObject* back = kit::Child(*root, "Background", {0, 0}, {1, 1});
    auto* backImage = back->AddComponent<engine::Image>();
    backImage->color = kBackground;
    backImage->raycastTarget = false;

    // Made before the widgets, because the clicks below bind to it and its fields take the input
    // fields.
    auto* test = root->AddComponent<Test>();
    Line(*root, "Title", {0, 1}, {430, -38}, {800, 44}, "Backend test: older cloud cells", 32,
         kit::kText);
    test->status = Line(*root, "Status", {0, 1}, {430, -74}, {800, 26}, "", 18, kMuted);

    // The function panel: list, upload and download.
    GameObject* panel = kit::Child(*root, "FunctionPanel", {0, 1}, {0, 1}, {30, -110}, {400, 580});
    panel->rect().pivot = {0, 1};
    auto* panelImage = panel->AddComponent<engine::Image>();
    panelImage->color = kit::kPanel;
    test->functionPanel = panelImage;
    kit::OnClick(Action(*panel, "GetSaveList", -20, "List cells").button, test, &Test::GetSaveList);
    Line(*panel, "UploadHeading", {0, 1}, {200, -100}, {360, 30}, "Upload a file", 21, kAccent);
    test->cellIdUpload = Field(*panel, "CellIdUpload", {20, -122}, "Cell id (empty: a new cell)");
    test->cellPathUpload = Field(*panel, "CellPathUpload", {20, -174}, "File path");
    kit::OnClick(Action(*panel, "UploadSave", -228, "Upload").button, test, &Test::UploadSave);
    Line(*panel, "DownloadHeading", {0, 1}, {200, -312}, {360, 30}, "Download a cell's file", 21,
         kAccent);
    test->cellIdDownload = Field(*panel, "CellIdDownload", {20, -334}, "Cell id");
    test->cellPathDownload =
        Field(*panel, "CellPathDownload", {20, -386}, "Path inside the data folder");
    kit::OnClick(Action(*panel, "DownloadSave", -440, "Download").button, test,
                 &Test::DownloadSave);
    Line(*panel, "Hint", {0, 0}, {200, 40}, {360, 50},
         "Click a field or press Enter on it to type;\nEnter or Escape ends typing.", 15, kMuted);

    // The listed cells, one column.
    GameObject* list = kit::Child(*root, "Cells", {0, 1}, {0, 1}, {460, -110}, {790, 580});
    list->rect().pivot = {0, 1};
    // Clips rows beyond the 580 units of the list: three rows with their gaps take 3 * 156 + 2 *
    // 10 = 488, and a fourth would end at 654.
    list->AddComponent<engine::RectMask2D>();
    GameObject* content = kit::Child(*list, "CellContent", {0, 0}, {1, 1});
    auto* grid = content->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {790, kRowHeight};
    grid->spacing = {0, 10};
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 1;
    test->cellContent = content;
    test->testCell = engine::Prefab("TestCell", &BuildRow);
}

}  // namespace scenes
