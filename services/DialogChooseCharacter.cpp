/*
 * Reads the opening data as a character index, reveals the buttons of the others, and on a press
 * closes before passing the value on.
 */
#include "services/DialogChooseCharacter.h"

#include <charconv>

#include "engine/ui/Button.h"

void DialogChooseCharacter::OnLoaded(const std::string& data) {
    BaseGameDialog::OnLoaded(data);
    int current = -1;
    const auto [end, ec] = std::from_chars(data.data(), data.data() + data.size(), current);
    // Trailing text counts as failure: "2" hides button 2, while "" or "2x" gives -1 and shows
    // them all.
    if (ec != std::errc() || end != data.data() + data.size()) current = -1;
    for (size_t i = 0; i < Chars.size(); ++i)
        if (static_cast<int>(i) != current)
            if (auto* b = Chars[i].get()) b->gameObject()->SetActive(true);
}

void DialogChooseCharacter::OnCharacterClicked(int value) {
    OnDoneClicked("");
    if (auto chosen = ChoosedCallBack) chosen(value);
}
