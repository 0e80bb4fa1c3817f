/*
 * Keeps the open data when the dialog opens and hands it to confirmAction after the OK button has
 * requested the close. The methods that show, hide or align a part do nothing when that part is
 * unset.
 */
#include "framework/DialogConfirmation.h"

#include "framework/CorvaneDebug.h"

void DialogConfirmation::OnOpen(const std::string& data) {
    BaseGameDialog::OnOpen(data);
    confirmData = data;
}

void DialogConfirmation::OnLoaded(const std::string& data) {
    if (DataHas(data, "no_ok_button") && btnOK) btnOK->SetActive(false);
}

void DialogConfirmation::OnButtonClicked() {
    CorvaneDebug::Log("[DialogConfirmation] OK on " + name());
    PlaySfx(SFX_ID::SELECT);
    OnCloseClicked(std::string(NO_SFX));
    if (auto action = confirmAction) action(confirmData);
}

void DialogConfirmation::FinishedLoading(const std::string&) {
    OnCloseClicked(std::string("true"));
}

void DialogConfirmation::ActiveCloseButton(bool isActive) {
    if (btnClose) btnClose->SetActive(isActive);
}

void DialogConfirmation::SetHeaderVisibility(bool shouldShow) {
    if (header) header->SetActive(shouldShow);
}

void DialogConfirmation::setAlignLeft(int textAlign) {
    // The range test comes before the cast, so 9 or -1 leaves the alignment unchanged.
    if (txtContent && textAlign >= 0 && textAlign <= 8)
        txtContent->alignment = static_cast<engine::TextAnchor>(textAlign);
}
