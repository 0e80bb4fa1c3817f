/*
 * Passes this row's index to the dialog; without an ILanguageChooser the press does nothing.
 */
#include "framework/LanguageButton.h"

#include "framework/BaseGameDialog.h"
#include "framework/FrameworkSeams.h"

void LanguageButton::OnButtonPressed() {
    if (auto* dialog = dynamic_cast<ILanguageChooser*>(dialogGameVersion.get()))
        dialog->OnLanguageSelected(index);
}
