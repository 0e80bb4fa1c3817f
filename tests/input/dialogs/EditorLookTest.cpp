// The layout editor's copies show the play controls' pictures at the size of their touch
// circles, whatever size the style's images have.
#include <gtest/gtest.h>

#include "engine/gfx/Renderer.h"
#include "engine/gfx/Sprite.h"
#include "framework/MyImageController.h"
#include "framework/MyImageLoader.h"
#include "input/AdvancedControlEditor.h"
#include "input/ButtonDragger.h"
#include "input/ControlLayoutManager.h"
#include "input/DialogAdvancedControlSettings.h"
#include "tests/input/dialogs/ControlsDialogFixture.h"

using namespace engine;
using CLM = ControlLayoutManager;

namespace {

class EditorLookTest : public controls_test::ControlsDialogTest {
protected:
    void SetUp() override {
        ControlsDialogTest::SetUp();
        // The picture objects are made ahead of the layout manager, and the frame after them lets
        // the new components start before a test opens the editor.
        GameObject* images = GameObject::Create("ControllerSprites");
        images->AddComponent<MyImageLoader>()->m_IsSplash = true;
        images->AddComponent<MyImageController>();
        layout = GameObject::Create("Layout")->AddComponent<ControlLayoutManager>();
        Step();
    }
    // Returns null if the dialog does not open. The half second outlasts the delay after which the
    // copies appear, so their renderers can be measured at once.
    AdvancedControlEditor* OpenEditor() {
        auto* dialog = Open<DialogAdvancedControlSettings>(
            scenes::ControlsTemplates::AdvancedControlSettings());
        if (!dialog) return nullptr;
        Step();
        Advance(0.5);
        return dialog->btnEditor.get();
    }

    ControlLayoutManager* layout = nullptr;
};

TEST_F(EditorLookTest, CopiesShowTheStylePicturesAcrossTheirTouchCircles) {
    AdvancedControlEditor* editor = OpenEditor();
    ASSERT_TRUE(editor);
    // The expected pictures are read from the fixture's layout manager, so the comparison means
    // something only if the editor found that same object.
    ASSERT_EQ(editor->controlLayoutManager.get(), layout);
    for (int style : {CLM::MODERN, CLM::ARCADE}) {
        editor->SetControllerStyle(style);
        const auto& look = layout->controllerStyles[style];
        // The d-pad picture is twice the buttons' in pixels; both fill their circles.
        const std::pair<ButtonDragger*, const Sprite*> copies[] = {
            {editor->dPad.get(), look.dPad.get()},
            {editor->btnA.get(), look.buttonA.get()},
            {editor->btnB.get(), look.buttonB.get()},
            {editor->btnC.get(), look.buttonC.get()}};
        for (auto [copy, picture] : copies) {
            ASSERT_TRUE(picture) << "the packaged pictures load";
            auto* renderer = copy->GetComponent<SpriteRenderer>();
            ASSERT_TRUE(renderer && renderer->sprite) << copy->keyName;
            // Texture and rect are compared instead of the sprite pointers, which leaves a copy
            // free to wear a sprite of its own, cut from the same picture at another scale.
            EXPECT_EQ(renderer->sprite->texture(), picture->texture()) << copy->keyName;
            EXPECT_EQ(renderer->sprite->rect(), picture->rect()) << copy->keyName;
            // A circle of radius r is 2r wide, so the picture's world width must equal twice the
            // current radius.
            EXPECT_NEAR(renderer->bounds().size().x, 2 * copy->scaledRadius, 1e-4f)
                << copy->keyName << " in style " << style;
        }
    }
    // A bigger copy has a bigger picture and circle alike.
    ButtonDragger* a = editor->btnA.get();
    // The first step of the size cycle goes from 1.0 to 1.2, while radius itself stays the
    // unscaled value.
    a->SwitchToNextSize();
    EXPECT_NEAR(a->GetComponent<SpriteRenderer>()->bounds().size().x, 2 * a->scaledRadius, 1e-4f);
    EXPECT_NEAR(a->scaledRadius, 1.2f * a->radius, 1e-5f);
}

}  // namespace
