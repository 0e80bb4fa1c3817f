// The templates of the UI kit's sample screens, registered under the resource paths the kit
// loads them by. Reference layout: 1280 x 720 canvas units.

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "framework/MyKGUIButton.h"
#include "framework/MyLocalization.h"
#include "scenes/KitSampleScenes.h"
#include "scenes/KitSampleStyle.h"

namespace scenes::kitsamples {

using engine::GameObject;
using engine::TextAnchor;
using engine::Vector2;
namespace pal = palette;

namespace {

// Used as both anchors, this makes a position an offset from the parent's middle and a size the
// real size.
constexpr Vector2 kCenter{0.5f, 0.5f};
// One full turn in radians, so a looping sampler that multiplies t by it ends where it began.
constexpr float kTwoPi = 6.2831853f;

// Floor rounds towards minus infinity, so negative input also lands in 0 to 1: -0.25 gives 0.75.
// BuildCircle needs this for the dots whose offset is larger than t.
float Frac(float v) {
    return v - std::floor(v);
}

// The panel, popup and toast builders begin with this, so their children's anchors refer to the
// whole area of the parent. The pool copies set a fixed size instead.
void Stretch(GameObject& root) {
    root.rect().Stretch();
}

// A full-screen shade that takes the presses meant for what lies below.
engine::Image* Dim(GameObject& root, const std::string& name = "Dim") {
    // Spanning anchors with the default zero position and size make the shade cover the root
    // exactly. The image is returned so that DialogFrame can turn the same object into a button.
    GameObject* dim = Place(root, name, {0, 0}, {1, 1});
    auto* image = dim->AddComponent<engine::Image>();
    image->color = pal::kDim;
    return image;
}

// A centred card with a title, a line below it and an accent mark; returns the card.
GameObject* Card(GameObject& root, Vector2 size, Vector2 pos, engine::Color accent,
                 const std::string& title, const std::string& subtitle,
                 engine::Color fill = pal::kCard) {
    GameObject* card = Place(root, "Card", kCenter, kCenter, pos, size);
    Fill(*card, size, fill, 20);
    // Centred 30 from the left edge and 6 wide, the mark covers 27 to 33. It shares the title's
    // height of -46, so the two must be moved together.
    Box(*card, "Accent", {0, 1}, {30, -46}, {6, 30}, accent, 3);
    // With anchors spanning the width, the size is added to the parent's: on an 860 wide card, -96
    // leaves 764, a margin of 48 on both sides. The text therefore starts 15 to the right of the
    // accent mark.
    TextChild(*card, "Title", {0, 1}, {1, 1}, {0, -46}, {-96, 40}, title, 30, pal::kText,
              TextAnchor::MiddleLeft, true);
    // An empty subtitle makes no child at all, so a lookup of "Subtitle" cannot count on finding
    // one.
    if (!subtitle.empty())
        TextChild(*card, "Subtitle", {0, 1}, {1, 1}, {0, -86}, {-96, 28}, subtitle, 17, pal::kMuted,
                  TextAnchor::MiddleLeft);
    return card;
}

// A small upper-case caption.
void Caption(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size,
             const std::string& text, TextAnchor align = TextAnchor::MiddleLeft) {
    // The text is used as it is given: callers have to pass it in upper case. Both anchors are the
    // same point, so the size is not added to the parent's.
    TextChild(parent, name, anchor, anchor, pos, size, text, 13, pal::kMuted, align, true);
}

// ---------------------------------------------------------------- panels

void BuildMainHUDPanel(GameObject& root) {
    Stretch(root);
    // The bar spans the top edge: its centre lies 38 down, half of its height of 76, so it ends
    // flush with the screen. A new height needs the offset changed to match.
    GameObject* bar = Place(root, "Bar", {0, 1}, {1, 1}, {0, -38}, {0, 76});
    bar->AddComponent<engine::Image>()->color = pal::kBar;
    GameObject* line = Place(*bar, "Line", {0, 0}, {1, 0}, {0, 1}, {0, 2});
    // The accent colour is rebuilt from its channels because the line needs its own alpha, 0.55.
    Fill(*line, {2, 2}, {pal::kAccent.r, pal::kAccent.g, pal::kAccent.b, 0.55f}, 0);

    // The logo covers 24 to 68 from the left. The title and caption, centred at 230 and 300 wide,
    // start at 80.
    GameObject* logo = Place(*bar, "Logo", {0, 0.5f}, {0, 0.5f}, {46, 0}, {44, 44});
    logo->AddComponent<engine::Image>()->sprite = CircleSprite(44);
    logo->GetComponent<engine::Image>()->color = pal::kAccent;
    // A decoration, so it is taken out of pointer hit testing.
    logo->GetComponent<engine::Image>()->raycastTarget = false;
    TextChild(*logo, "Glyph", {0, 0}, {1, 1}, {0, 1}, {0, 0}, "K", 24, pal::kBackdropTop,
              TextAnchor::MiddleCenter, true);
    TextChild(*bar, "Title", {0, 0.5f}, {0, 0.5f}, {230, 10}, {300, 30}, "UI Kit Samples", 24,
              pal::kText, TextAnchor::MiddleLeft, true);
    TextChild(*bar, "Caption", {0, 0.5f}, {0, 0.5f}, {230, -15}, {300, 22}, "Studio toolkit", 15,
              pal::kMuted, TextAnchor::MiddleLeft);

    struct Entry {
        const char* name;
        const char* label;
        engine::Color color;
    };
    const Entry entries[] = {{"Back", "Back", pal::kButton},
                             {"Popup", "Popup", pal::kButton},
                             {"WaitingPopup", "Waiting", pal::kButton},
                             {"ToastNotification", "Toast", pal::kButton},
                             {"Menu", "Menu", pal::kAccent}};
    constexpr float kWidth = 116, kStep = 128;
    // The bound is written out, so it has to follow the number of entries, as do the 4 in the
    // position and the test for the last button.
    for (int i = 0; i < 5; ++i) {
        // Counts back from the right edge. The last button (i = 4) is centred at -32 - 58 = -90,
        // leaving a margin of 32; the first is at -90 - 4 * 128 = -602. The step less the width
        // leaves gaps of 12.
        const float x = -32 - kWidth / 2 - (4 - i) * kStep;
        auto* b = MakeButton(*bar, entries[i].name, {1, 0.5f}, {x, 0}, {kWidth, 44},
                             entries[i].label, entries[i].color, 19);
        // "Menu" becomes the fallback selection for the arrow keys. It does not take the selection
        // when the bar appears, so it does not compete with a panel's own SelectOnEnable.
        if (i == 4) b->gameObject()->AddComponent<FirstSelected>();
    }
}

void BuildMainMenuPanel(GameObject& root) {
    Stretch(root);
    TextChild(root, "Heading", {0.5f, 1}, {0.5f, 1}, {0, -150}, {1100, 56}, "Feature samples", 40,
              pal::kText, TextAnchor::MiddleCenter, true);
    TextChild(root, "Subheading", {0.5f, 1}, {0.5f, 1}, {0, -198}, {1100, 30},
              "Each tile opens one panel of the kit; Back walks the panel history.", 19,
              pal::kMuted);

    struct Tile {
        const char* name;
        const char* glyph;
        const char* caption;
        engine::Color color;
    };
    const Tile tiles[] = {
        {"Timer", "T", "Countdown, timed task\nand worker thread", pal::kAccent},
        {"Macro", "M", "A sentence with its\n{macros} filled in", pal::kTeal},
        {"Localization", "L", "Switch the string\ntable's language", pal::kViolet},
        {"Pool", "P", "Reuse copies from\nan object pool", pal::kAmber},
        {"Draw", "D", "Debug lines, circles\nand arcs", pal::kRose},
    };
    constexpr Vector2 kTile{208, 236};
    // The tiles are centred at -456, -228, 0, 228 and 456. With a width of 208 the gaps are 20 and
    // the row reaches 560 to either side, within the 640 of the reference layout.
    for (int i = 0; i < 5; ++i) {
        GameObject* tile =
            Place(root, tiles[i].name, kCenter, kCenter, {-456.0f + i * 228, -40}, kTile);
        // The tile itself is the button, so its background has to take pointer hits, just as
        // MakeButton sets it for its own.
        Fill(*tile, kTile, pal::kCard, 18)->raycastTarget = true;
        // The label the panel sets on entry.
        TextChild(*tile, "Text", {0.5f, 1}, {0.5f, 1}, {0, -146}, {190, 34}, "", 24, pal::kText,
                  TextAnchor::MiddleCenter, true);
        // Icon and Caption are added after "Text", which keeps the label the first child, as the
        // kit's buttons have it.
        GameObject* icon = Place(*tile, "Icon", {0.5f, 1}, {0.5f, 1}, {0, -72}, {76, 76});
        auto* iconImage = icon->AddComponent<engine::Image>();
        iconImage->sprite = CircleSprite(76);
        iconImage->color = tiles[i].color;
        iconImage->raycastTarget = false;
        TextChild(*icon, "Glyph", {0, 0}, {1, 1}, {0, 1}, {0, 0}, tiles[i].glyph, 36,
                  pal::kBackdropTop, TextAnchor::MiddleCenter, true);
        auto* caption = TextChild(*tile, "Caption", {0.5f, 1}, {0.5f, 1}, {0, -196}, {200, 48},
                                  tiles[i].caption, 16, pal::kMuted, TextAnchor::UpperCenter);
        caption->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
        // Repeats the steps of MakeButton by hand, because a tile has its own label position, icon
        // and caption. The ring gets the same size and radius 18 as the fill, so that it follows
        // the tile's corners.
        auto* button = tile->AddComponent<MyClasses::MyKGUIButton>();
        StyleButton(*button);
        AddFocusRing(*tile, kTile, 18);
        // One tile takes the selection when the menu is enabled. A second SelectOnEnable here
        // would compete for it, and the order of enabling would decide.
        if (i == 0) tile->AddComponent<SelectOnEnable>();
    }
    TextChild(root, "Hint", {0.5f, 0}, {0.5f, 0}, {0, 40}, {1100, 26},
              "Arrow keys move the selection  \xC2\xB7  Enter presses it", 16, pal::kMuted);
}

void BuildTimerPanel(GameObject& root) {
    Stretch(root);
    GameObject* card =
        Card(root, {860, 470}, {0, -30}, pal::kAccent, "Timer",
             "A 3-second timer, a timed task and a worker thread, restarted on entry.");
    GameObject* well = Place(*card, "Well", kCenter, kCenter, {0, -6}, {640, 190});
    Fill(*well, {640, 190}, pal::kWell, 16);
    // Starts empty and is anchored to the whole well, so the text is centred in it however many
    // lines it gets.
    auto* text = TextChild(*well, "Text", {0, 0}, {1, 1}, {0, 0}, {0, 0}, "", 36, pal::kText,
                           TextAnchor::MiddleCenter, true);
    text->lineSpacing = 1.25f;
    TextChild(*card, "Note", {0.5f, 0}, {0.5f, 0}, {0, 46}, {780, 26},
              "The worker thread writes \"ThreadJob\" and then \"ThreadCallback\" to the log.", 16,
              pal::kMuted);
}

void BuildMacroPanel(GameObject& root) {
    Stretch(root);
    GameObject* card = Card(root, {860, 470}, {0, -30}, pal::kTeal, "Text macros",
                            "Each {key} of the sentence is replaced from a table of values.");
    GameObject* source = Place(*card, "Template", kCenter, kCenter, {0, 52}, {760, 92});
    Fill(*source, {760, 92}, pal::kWell, 14);
    Caption(*source, "Caption", {0, 1}, {130, -20}, {220, 20}, "TEMPLATE");
    TextChild(*source, "Sentence", {0, 0}, {1, 1}, {0, -10}, {-48, -30},
              "My name is {name}. I'm {year_old} years old.", 22, pal::kMuted,
              TextAnchor::MiddleLeft);
    GameObject* result = Place(*card, "Result", kCenter, kCenter, {0, -66}, {760, 108});
    Fill(*result, {760, 108}, pal::kWell, 14);
    Caption(*result, "Caption", {0, 1}, {130, -20}, {220, 20}, "RESULT");
    // The same insets as the sentence above: 24 from either side, and moved 10 down to make room
    // for the caption.
    TextChild(*result, "Text", {0, 0}, {1, 1}, {0, -10}, {-48, -30}, "", 28, pal::kText,
              TextAnchor::MiddleLeft, true);
    TextChild(*card, "Values", {0.5f, 0}, {0.5f, 0}, {0, 46}, {760, 26},
              "Values:  name = Mai,  year_old = 25", 16, pal::kMuted);
}

void BuildLocalizationPanel(GameObject& root) {
    Stretch(root);
    GameObject* card = Card(root, {860, 470}, {0, -30}, pal::kViolet, "Localization",
                            "Switches the main string table and refreshes every localised label.");
    GameObject* well = Place(*card, "Well", kCenter, kCenter, {0, 34}, {700, 150});
    Fill(*well, {700, 150}, pal::kWell, 16);
    // The two labels share the well by anchors, greeting in the upper half and language in the
    // lower. Their texts start as string keys, not as words to show, and both objects get a
    // MyLocalization component.
    auto* greeting =
        TextChild(*well, "Greeting", {0, 0.5f}, {1, 1}, {0, -4}, {-40, -8}, "_KIT_SAMPLE_GREETING",
                  30, pal::kText, TextAnchor::MiddleCenter, true);
    greeting->gameObject()->AddComponent<MyLocalization>();
    auto* language = TextChild(*well, "Language", {0, 0}, {1, 0.5f}, {0, 8}, {-40, -8},
                               "_KIT_SAMPLE_LANGUAGE", 19, pal::kMuted);
    language->gameObject()->AddComponent<MyLocalization>();
    // The label is UTF-8 written as hex escapes. A hex escape runs on for as long as hex digits
    // follow; this works in one literal because the next characters are "n", "V" and "t". A
    // following letter from a to f would need the literal split.
    MakeButton(*card, "VI", kCenter, {-120, -128}, {216, 54}, "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t")
        ->gameObject()
        ->AddComponent<SelectOnEnable>();
    MakeButton(*card, "EN", kCenter, {120, -128}, {216, 54}, "English");
}

void BuildPoolPanel(GameObject& root) {
    Stretch(root);
    GameObject* card =
        Card(root, {860, 470}, {0, -30}, pal::kAmber, "Object pool",
             "Use takes a free copy or makes one; Return gives the newest copy back.");
    // The copies are placed around its centre, up to 200 units across and 50 up or down.
    GameObject* pools = Place(*card, "Pools", kCenter, kCenter, {0, 14}, {500, 176});
    // Leaves room for the copies: one 44 wide, placed 200 from the centre, reaches 222 of the 250
    // to the edge, and one placed 50 up reaches 72 of 88. Larger copies or a wider spread need a
    // larger well.
    Fill(*pools, {500, 176}, pal::kWell, 16);
    struct Entry {
        const char* name;
        const char* label;
        engine::Color color;
    };
    const Entry entries[] = {{"UseUI", "Use UI", pal::kAccent},
                             {"ReturnUI", "Return UI", pal::kButton},
                             {"UseParticle", "Use particle", pal::kAmber},
                             {"ReturnParticle", "Return particle", pal::kButton}};
    for (int i = 0; i < 4; ++i) {
        // The centres run from -294 to 294 in steps of 196. Buttons 180 wide leave gaps of 16 and
        // end at 384, inside the card's half width of 430.
        auto* b = MakeButton(*card, entries[i].name, kCenter, {-294.0f + i * 196, -138}, {180, 50},
                             entries[i].label, entries[i].color, 18);
        if (i == 0) b->gameObject()->AddComponent<SelectOnEnable>();
    }
}

void BuildDrawPanel(GameObject& root) {
    Stretch(root);
    GameObject* card = Card(root, {860, 470}, {0, -30}, pal::kRose, "Debug drawing",
                            "Two lines, two circles and two arcs, each shown for 100 seconds.");
    GameObject* well = Place(*card, "Well", kCenter, kCenter, {0, -20}, {760, 250});
    Fill(*well, {760, 250}, pal::kWell, 16);
    auto* note = TextChild(*well, "Note", {0, 1}, {1, 1}, {0, -40}, {-60, 50},
                           "Debug shapes appear in the editor only; this build draws none of them.",
                           18, pal::kMuted);
    note->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
    struct Shape {
        const char* label;
        engine::Color color;
    };
    // Columns by kind; the bright colour above the dark one.
    const Shape shapes[] = {{"Line", {0.95f, 0.25f, 0.25f, 1}},
                            {"Circle r10", {0.25f, 0.85f, 0.35f, 1}},
                            {"Arc 60\xC2\xB0 r20", {0.3f, 0.5f, 1, 1}},
                            {"Line", {0.55f, 0.1f, 0.1f, 1}},
                            {"Circle r10", {0.1f, 0.45f, 0.15f, 1}},
                            {"Arc 60\xC2\xB0 r10", {0.12f, 0.2f, 0.55f, 1}}};
    for (int i = 0; i < 6; ++i) {
        // The remainder picks the column and i < 3 the row: shape 4 gets column 1 and the lower
        // row, so x = 0 and y = -60. The order of the array thus decides which shapes stand above
        // one another.
        const float x = -250.0f + (i % 3) * 250, y = i < 3 ? 0.0f : -60.0f;
        GameObject* chip =
            Place(*well, "Shape" + std::to_string(i), kCenter, kCenter, {x, y - 10}, {220, 40});
        Box(*chip, "Swatch", {0, 0.5f}, {16, 0}, {24, 24}, shapes[i].color, 6);
        // Spanning the 220 wide chip less 48 and moved 24 to the right, the label covers 48 to 220
        // and so clears the swatch, which ends at 28.
        TextChild(*chip, "Label", {0, 0}, {1, 1}, {24, 0}, {-48, 0}, shapes[i].label, 17,
                  pal::kText, TextAnchor::MiddleLeft);
    }
}

void BuildSplashScreenPanel(GameObject& root) {
    Stretch(root);
    TextChild(root, "Kicker", kCenter, kCenter, {0, 120}, {800, 24}, "KIT SCENE", 16, pal::kAccent,
              TextAnchor::MiddleCenter, true);
    TextChild(root, "Title", kCenter, kCenter, {0, 60}, {900, 80}, "Gameplay", 68, pal::kText,
              TextAnchor::MiddleCenter, true);
    TextChild(root, "Subtitle", kCenter, kCenter, {0, -4}, {900, 32},
              "A second kit scene with a single panel and no HUD.", 22, pal::kMuted);
    auto* back = MakeButton(root, "MainMenuScene", kCenter, {0, -96}, {300, 60},
                            "Back to main menu", pal::kAccent, 21);
    // The screen's single button takes the selection on enabling, so Enter works without an arrow
    // key first.
    back->gameObject()->AddComponent<SelectOnEnable>();
}

// ---------------------------------------------------------------- popups

void BuildCustomPopup(GameObject& root) {
    Stretch(root);
    Dim(root);
    GameObject* card =
        Card(root, {740, 400}, {0, 0}, pal::kAccent, "Custom popup",
             "Opens the kit's dialogs or moves to another kit scene.", pal::kCardRaised);
    // The caption and the number below it hang from the top right corner: centred at -96 and 150
    // wide, both end 21 from the edge and line up on the right.
    Caption(*card, "CountCaption", {1, 1}, {-96, -34}, {150, 18}, "FRAMES \xC3\xB7 10",
            TextAnchor::MiddleRight);
    TextChild(*card, "Content", {1, 1}, {1, 1}, {-96, -70}, {150, 48}, "0", 40, pal::kAccent,
              TextAnchor::MiddleRight, true);

    // Both captions sit 42 above the centre of their row of buttons (58 over 16, -58 over -100).
    // Move a caption and its row together.
    Caption(*card, "DialogsCaption", kCenter, {-187, 58}, {300, 20}, "DIALOGS");
    Caption(*card, "ScenesCaption", kCenter, {-187, -58}, {300, 20}, "NAVIGATION");
    struct Entry {
        const char* name;
        const char* label;
        engine::Color color;
    };
    const Entry rows[2][3] = {
        {{"Dialog0", "No buttons", pal::kButton},
         {"Dialog1", "One button", pal::kButton},
         {"Dialog2", "Two buttons", pal::kButton}},
        {{"Menu", "Main menu", pal::kAccent},
         {"SceneWith", "Gameplay + panel", pal::kButton},
         {"SceneWithout", "Gameplay only", pal::kButton}},
    };
    // Collects the buttons in the layout they have on screen, since LinkGrid takes its neighbours
    // from row and index.
    std::vector<std::vector<engine::Selectable*>> grid(2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            auto* b = MakeButton(*card, rows[r][c].name, kCenter,
                                 {-226.0f + c * 226, r == 0 ? 16.0f : -100.0f}, {216, 56},
                                 rows[r][c].label, rows[r][c].color, 18);
            grid[r].push_back(b);
        }
    // Called once both rows are complete, as it links existing buttons. Up and down keep the
    // index: below "Dialog1" comes "SceneWith".
    LinkGrid(grid);
    grid[0][0]->gameObject()->AddComponent<SelectOnEnable>();
}

// The shade, the card and the message "Content" of a dialog; returns the card.
GameObject* DialogFrame(GameObject& root, Vector2 size, bool dimIsButton) {
    Stretch(root);
    engine::Image* dim = Dim(root);
    // Without buttons on the card, the shade is what gets pressed. It also takes the selection, so
    // that the keyboard can press it, and has no transition, so that being selected does not tint
    // the whole screen.
    if (dimIsButton) {
        auto* button = dim->gameObject()->AddComponent<engine::Button>();
        button->transition = engine::Selectable::Transition::None;
        dim->gameObject()->AddComponent<SelectOnEnable>();
    }
    GameObject* card = Place(root, "Card", kCenter, kCenter, {0, 0}, size);
    Fill(*card, size, pal::kCardRaised, 20);
    Box(*card, "Accent", {0.5f, 1}, {0, -14}, {56, 5}, pal::kAccent, 2);
    // Lies 42 to 142 below the card's top. The lowest card with a button is 270 high and its
    // button starts at 187, so a taller message area has to stay above that.
    auto* content = TextChild(*card, "Content", {0, 1}, {1, 1}, {0, -92}, {-60, 100}, "", 26,
                              pal::kText, TextAnchor::MiddleCenter, true);
    content->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
    return card;
}

void BuildDialogWithoutButtonsPopup(GameObject& root) {
    GameObject* card = DialogFrame(root, {540, 230}, true);
    TextChild(*card, "Hint", {0.5f, 0}, {0.5f, 0}, {0, 40}, {480, 24}, "Tap anywhere to close", 16,
              pal::kMuted);
}

void BuildDialogWith1ButtonPopup(GameObject& root) {
    GameObject* card = DialogFrame(root, {540, 270}, false);
    auto* button = MakeButton(*card, "Button", {0.5f, 0}, {0, 56}, {220, 54}, "OK", pal::kAccent);
    // A grid of one gives the button explicit navigation with no neighbours, which keeps the arrow
    // keys from reaching buttons under the dialog.
    LinkGrid({{button}});
    button->gameObject()->AddComponent<SelectOnEnable>();
}

void BuildDialogWith2ButtonsPopup(GameObject& root) {
    GameObject* card = DialogFrame(root, {580, 270}, false);
    auto* left =
        MakeButton(*card, "ButtonLeft", {0.5f, 0}, {-124, 56}, {228, 54}, "No", pal::kButton);
    auto* right =
        MakeButton(*card, "ButtonRight", {0.5f, 0}, {124, 56}, {228, 54}, "Yes", pal::kAccent);
    LinkGrid({{left, right}});
    // "No" starts selected, so an Enter pressed too early does not confirm.
    left->gameObject()->AddComponent<SelectOnEnable>();
}

// ---------------------------------------------------------------- specials

// A looping state that moves the object's children.
void Loop(GameObject& obj, float seconds, std::function<void(GameObject&, float)> sample) {
    engine::AnimationClip clip;
    clip.length = seconds;
    clip.loop = true;
    clip.sample = std::move(sample);
    obj.AddComponent<engine::Animator>()->AddState("Busy", std::move(clip));
}

engine::Image* Dot(GameObject& parent, const std::string& name, Vector2 pos, float size,
                   engine::Color color) {
    GameObject* dot = Place(parent, name, kCenter, kCenter, pos, {size, size});
    auto* image = dot->AddComponent<engine::Image>();
    // The sprite is made for whole pixels, so a fractional size would be cut off here while the
    // object keeps the full one.
    image->sprite = CircleSprite(static_cast<int>(size));
    image->color = color;
    image->raycastTarget = false;
    return image;
}

void SetAlpha(GameObject* obj, float a) {
    // A null object or one without an image is skipped. The colour channels stay as they are.
    if (auto* image = obj ? obj->GetComponent<engine::Image>() : nullptr) image->color.a = a;
}

void BuildThreeDots(GameObject& obj) {
    for (int i = 0; i < 3; ++i)
        Dot(obj, "Dot" + std::to_string(i), {-34.0f + i * 34, 0}, 22, pal::kAccent);
    Loop(obj, 1.2f, [](GameObject& o, float t) {
        for (int i = 0; i < o.childCount(); ++i) {
            // The wave is mapped to 0 to 1, and each further dot lags by 0.16 of the cycle. At t =
            // 0.25 the first dot has s = 1, scale 1.1 and alpha 1, while the second has s of about
            // 0.77, scale 1.0 and alpha 0.85.
            const float s = 0.5f + 0.5f * std::sin(kTwoPi * (t - i * 0.16f));
            GameObject* dot = o.GetChild(i);
            dot->rect().localScale = {0.65f + 0.45f * s, 0.65f + 0.45f * s, 1};
            SetAlpha(dot, 0.35f + 0.65f * s);
        }
    });
}

void BuildCircle(GameObject& obj) {
    constexpr int kDots = 12;
    for (int i = 0; i < kDots; ++i) {
        // Sine for x and cosine for y start the ring at the top and go clockwise: dot 0 is at (0,
        // 44) and dot 3 at (44, 0). The sampler relies on this order.
        const float a = kTwoPi * i / kDots;
        Dot(obj, "Dot" + std::to_string(i), {44 * std::sin(a), 44 * std::cos(a)}, 13, pal::kAccent);
    }
    Loop(obj, 1.0f, [](GameObject& o, float t) {
        const int n = o.childCount();
        for (int i = 0; i < n; ++i) {
            // The head runs clockwise; the dots behind it fade out.
            const float behind = Frac(t - static_cast<float>(i) / n);
            SetAlpha(o.GetChild(i), 0.15f + 0.85f * std::max(0.0f, 1 - behind * 1.6f));
        }
    });
}

void BuildSearch(GameObject& obj) {
    // Lens and handle hang from this one object, so the loop moves the whole glass at once. It has
    // to stay the first child, because the sampler fetches it by index 0.
    GameObject* glass = Place(obj, "Glass", kCenter, kCenter, {0, 0}, {80, 80});
    GameObject* lens = Place(*glass, "Lens", kCenter, kCenter, {-6, 6}, {52, 52});
    auto* ring = lens->AddComponent<engine::Image>();
    ring->sprite = RingSprite(52, 7);
    ring->color = pal::kAccent;
    ring->raycastTarget = false;
    for (int i = 0; i < 4; ++i)
        Dot(*glass, "Handle" + std::to_string(i), {18.0f + i * 5, -18.0f - i * 5}, 9, pal::kAccent);
    Loop(obj, 1.6f, [](GameObject& o, float t) {
        // An ellipse 16 wide and 12 high to either side of the centre. At t = 0 the glass is
        // already at (16, 0), not where it was placed.
        if (GameObject* g = o.GetChild(0))
            g->rect().anchoredPosition = {16 * std::cos(kTwoPi * t), 12 * std::sin(kTwoPi * t)};
    });
}

void BuildWaitingPopup(GameObject& root) {
    Stretch(root);
    Dim(root);
    GameObject* card = Place(root, "Card", kCenter, kCenter, {0, 0}, {300, 232});
    Fill(*card, {300, 232}, pal::kCardRaised, 22);
    TextChild(*card, "Label", {0.5f, 0}, {0.5f, 0}, {0, 44}, {260, 28}, "Please wait\xE2\x80\xA6",
              21, pal::kMuted);
    GameObject* types = Place(root, "Types", kCenter, kCenter, {0, 26}, {140, 120});
    BuildThreeDots(*Place(*types, "ThreeDots", {0, 0}, {1, 1}));
    BuildCircle(*Place(*types, "Circle", {0, 0}, {1, 1}));
    BuildSearch(*Place(*types, "Search", {0, 0}, {1, 1}));
    // The three indicators share one spot, so they start hidden and one has to be activated to be
    // seen. A new indicator belongs above this loop, or it would show over the others.
    for (GameObject* t : types->children()) t->SetActive(false);
}

void BuildToastNotification(GameObject& root) {
    Stretch(root);
    auto* group = root.AddComponent<engine::CanvasGroup>();
    // Set on the group at the root, this lets presses through the whole toast to the screen below.
    group->blocksRaycasts = false;
    group->interactable = false;
    auto* animator = root.AddComponent<engine::Animator>();
    animator->AddState("FadeIn", engine::AnimationClip::CanvasGroupAlpha(0, 1, 0.25f));
    engine::AnimationClip fadeOut = engine::AnimationClip::CanvasGroupAlpha(1, 0, 0.3f);
    // Keeps a copy of the original sampler, since the next step replaces it. The lambda captures
    // the copy by value because it outlives this function.
    auto fade = fadeOut.sample;
    // Ends hidden, so the toast takes no room once it has faded.
    fadeOut.sample = [fade](GameObject& obj, float t) {
        fade(obj, t);
        // Runs after the fade has set its last alpha. The object is then inactive, so it must be
        // activated again before the next toast can show.
        if (t >= 1) obj.SetActive(false);
    };
    animator->AddState("FadeOut", std::move(fadeOut));

    GameObject* bg = Place(root, "BG", {0.5f, 0}, {0.5f, 0}, {0, 104}, {400, 60});
    // A radius of 30 is half of the height, which gives the box round ends.
    Fill(*bg, {400, 60}, {0.043f, 0.055f, 0.09f, 0.95f}, 30);
    Dot(*bg, "Mark", {-170, 0}, 12, pal::kTeal);
    // The inset of 44 on either side starts the text at -156, clear of the mark, which ends at
    // -164.
    TextChild(*bg, "Text", {0, 0}, {1, 1}, {0, 0}, {-88, 0}, "", 22, pal::kText,
              TextAnchor::MiddleCenter, true);
}

// ---------------------------------------------------------------- pool copies

void BuildUiCopy(GameObject& root) {
    // A copy has its own fixed size instead of filling its parent. The same 44 goes to Fill, so
    // both have to change together.
    root.rect().sizeDelta = {44, 44};
    Fill(root, {44, 44}, pal::kViolet, 11);
    TextChild(root, "Text", {0, 0}, {1, 1}, {0, 0}, {0, 0}, "UI", 15, pal::kBackdropTop,
              TextAnchor::MiddleCenter, true);
}

void BuildFxCopy(GameObject& root) {
    root.rect().sizeDelta = {40, 40};
    auto* glow = root.AddComponent<engine::Image>();
    glow->sprite = CircleSprite(40);
    // The faint disc is a halo round the small solid core added below, both in the same amber.
    glow->color = {pal::kAmber.r, pal::kAmber.g, pal::kAmber.b, 0.3f};
    glow->raycastTarget = false;
    Dot(root, "Core", {0, 0}, 16, pal::kAmber);
}

}  // namespace

// Has to run before a path is first loaded. The builders are handed over as function pointers, to
// be run per template.
void RegisterTemplates() {
    using engine::Prefabs;
    // Prefixes end in a slash, as the template name is appended directly. They are std::string, so
    // that + joins them with the literals.
    const std::string panels = "Prefabs/KGUI/Panels/", popups = "Prefabs/KGUI/Popups/",
                      specials = "Prefabs/KGUI/Specials/";
    Prefabs::Register(panels + "MainHUDPanel", {"MainHUDPanel", &BuildMainHUDPanel});
    Prefabs::Register(panels + "MainMenuPanel", {"MainMenuPanel", &BuildMainMenuPanel});
    Prefabs::Register(panels + "TimerPanel", {"TimerPanel", &BuildTimerPanel});
    Prefabs::Register(panels + "MacroPanel", {"MacroPanel", &BuildMacroPanel});
    Prefabs::Register(panels + "LocalizationPanel", {"LocalizationPanel", &BuildLocalizationPanel});
    Prefabs::Register(panels + "PoolPanel", {"PoolPanel", &BuildPoolPanel});
    Prefabs::Register(panels + "DrawPanel", {"DrawPanel", &BuildDrawPanel});
    Prefabs::Register(panels + "SplashScreenPanel", {"SplashScreenPanel", &BuildSplashScreenPanel});
    Prefabs::Register(popups + "CustomPopup", {"CustomPopup", &BuildCustomPopup});
    Prefabs::Register(popups + "DialogWithoutButtonsPopup",
                      {"DialogWithoutButtonsPopup", &BuildDialogWithoutButtonsPopup});
    Prefabs::Register(popups + "DialogWith1ButtonPopup",
                      {"DialogWith1ButtonPopup", &BuildDialogWith1ButtonPopup});
    Prefabs::Register(popups + "DialogWith2ButtonsPopup",
                      {"DialogWith2ButtonsPopup", &BuildDialogWith2ButtonsPopup});
    Prefabs::Register(specials + "WaitingPopup", {"WaitingPopup", &BuildWaitingPopup});
    Prefabs::Register(specials + "ToastNotification",
                      {"ToastNotification", &BuildToastNotification});
    // These two lie outside the kit's folders, and their template names differ from those of their
    // builders.
    Prefabs::Register("Prefabs/UI/ui_1", {"ui_1", &BuildUiCopy});
    Prefabs::Register("Prefabs/Particle/fx_1", {"fx_1", &BuildFxCopy});
}

}  // namespace scenes::kitsamples
