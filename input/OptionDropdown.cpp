/*
 * Clamps a chosen index into the option list and has the setters refresh the caption; index 0 also
 * stands for an empty list.
 */
#include "input/OptionDropdown.h"

int OptionDropdown::Clamp(int v) const {
    // With three options, 5 becomes 2 and -4 becomes 0.
    if (options.empty() || v < 0) return 0;
    const int last = static_cast<int>(options.size()) - 1;
    return v > last ? last : v;
}

void OptionDropdown::SetValue(int v) {
    const int next = Clamp(v);
    // Compared after clamping, so asking for an index past the end while on the last option raises
    // nothing.
    if (next == value_) return;
    value_ = next;
    RefreshShownValue();
    onValueChanged.Invoke(value_);
}

void OptionDropdown::SetValueWithoutNotify(int v) {
    value_ = Clamp(v);
    RefreshShownValue();
}

void OptionDropdown::ClearOptions() {
    options.clear();
    value_ = 0;
}

void OptionDropdown::AddOptions(const std::vector<std::string>& texts) {
    options.insert(options.end(), texts.begin(), texts.end());
}

void OptionDropdown::RefreshShownValue() {
    if (captionText) captionText->text = CurrentText();
}

std::string OptionDropdown::CurrentText() const {
    if (options.empty()) return "";
    return options[static_cast<size_t>(Clamp(value_))];
}

void OptionDropdown::Next() {
    if (options.empty()) return;
    SetValue((value_ + 1) % static_cast<int>(options.size()));
}
