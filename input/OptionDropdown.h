#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

// A chooser of one option out of a list, shown by its caption. Setting the value to another
// option raises onValueChanged, as a player's choice does; a click on the chooser's button
// (bound in the template to Next) moves to the following option.
class OptionDropdown : public engine::Component {
public:
    std::vector<std::string> options;
    engine::Ref<engine::Text> captionText;
    engine::Event<int> onValueChanged;

    int value() const { return value_; }
    // Clamped into the options; raises onValueChanged when the value changes.
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& texts);
    // The caption shows the chosen option's text.
    void RefreshShownValue();
    // The chosen option's text; "" without options.
    std::string CurrentText() const;
    // The next option, back to the first after the last.
    void Next();

private:
    int Clamp(int v) const;
    int value_ = 0;
};
