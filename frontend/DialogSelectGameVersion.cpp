#include "frontend/DialogSelectGameVersion.h"

#include "framework/LanguageButton.h"

void DialogSelectGameVersion::OnLanguageSelected(int index) {
    currentLanguageIndex = index;
    for (auto& row : buttonList)
        if (row && row->tick) row->tick->SetActive(row->index == index);
}
