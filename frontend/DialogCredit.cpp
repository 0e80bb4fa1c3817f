/*
 * Fills the credits text whenever the dialog is enabled and makes the text's rect as tall as its
 * line count. A separate component then moves a scroll rect down in small timed steps. It works in
 * normalized positions, so a longer text passes faster at the same step.
 */
#include "frontend/DialogCredit.h"

#include "engine/core/GameObject.h"
#include "framework/MyLocalizationManager.h"
#include "framework/StringFormat.h"

namespace {

std::string Heading(const char* key) {
    return std::string("<color=") + DialogCredit::kHeadingColor + ">" +
           MyLocalizationManager::LoadKey(key) + "</color>";
}

}  // namespace

std::string DialogCredit::CreditsText() {
    return StringFormat(MyLocalizationManager::GetCredits(), Heading("_CREDITS_PUBLISHER"),
                        Heading("_CREDITS_DEVELOPER"), Heading("_CREDITS_PEXARO_TEAM"),
                        Heading("_CREDITS_KVE_QA"));
}

void DialogCredit::OnEnable() {
    BaseGameDialog::OnEnable();
    if (!contentText) return;
    contentText->text = CreditsText();
    // The list's content is as tall as its lines.
    int lines = 1;
    // Counting starts at 1 because the last line has no newline after it: two newlines make three
    // lines.
    for (char c : contentText->text) lines += c == '\n';
    auto& rect = contentText->gameObject()->rect();
    // For example, 40 lines at font size 30 and line spacing 1 give 40 * 30 * 1 * 1.25 = 1500.
    rect.sizeDelta.y = lines * contentText->fontSize * contentText->lineSpacing * kLineHeight;
}

void CreditAutoScroll::Start() {
    scrollRect = engine::Ref<engine::ScrollRect>(gameObject()->GetComponent<engine::ScrollRect>());
    StartCoroutine(Scroll());
}

engine::Routine CreditAutoScroll::Scroll() {
    co_await engine::Seconds(kStartDelay);
    if (!scrollRect) co_return;
    scrollRect->SetVerticalNormalizedPosition(1);
    // The rect is tested again after each wait, since it may have gone meanwhile. Going from 1 to
    // 0 takes about 1000 steps, or some 50 s.
    while (scrollRect && scrollRect->verticalNormalizedPosition() > 0) {
        scrollRect->SetVerticalNormalizedPosition(scrollRect->verticalNormalizedPosition() - kStep);
        co_await engine::Seconds(kStepSeconds);
    }
}
