#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class InputControl;

// Control paths: a device part, then control names separated by '/'.
//   "<Gamepad>/buttonSouth"    a device of layout Gamepad (or derived), its control buttonSouth
//   "<Touchscreen>/touch*/press" '*' matches any run of characters in a name
//   "*/{Cancel}"                any device, a control with the usage Cancel
//   "/Keyboard/a"               the device named Keyboard
// Names match a control's name or one of its aliases, case-insensitively.
namespace path_detail {

bool GlobMatchNoCase(std::string_view pattern, std::string_view text);

struct Component {
    enum class Kind { Name, Usage, Layout };
    Kind kind = Kind::Name;
    std::string text;
};

struct ParsedPath {
    enum class DeviceKind { Layout, Any, Name };
    DeviceKind device = DeviceKind::Any;
    std::string deviceText;   // layout or device name
    std::string deviceUsage;  // "<Gamepad>{LeftHand}": devices have no usages here, so such paths
                              // match nothing
    std::vector<Component> components;
    bool valid = false;
};

ParsedPath Parse(std::string_view path);
bool MatchesComponent(const InputControl& control, const Component& c);
// Controls below `root` that the components name, in tree order.
void Walk(InputControl& root, const std::vector<Component>& components,
          std::vector<InputControl*>& out);

}  // namespace path_detail
}  // namespace engine
