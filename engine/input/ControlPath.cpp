/*
 * Splits a control path into a device part and a list of components, then finds the controls those
 * components name. Walk goes down the tree one level per component and asks MatchesComponent about
 * each child, which uses the wildcard matcher for names and aliases. Walk starts from a given root
 * and never looks at the device part, so choosing the device is up to the caller.
 */
#include "engine/input/ControlPath.h"

#include "common/Strings.h"
#include "engine/input/InputControl.h"

namespace engine::path_detail {

// On a mismatch the latest '*' takes one more character and matching resumes after it. For "a*c"
// on "abcc" the star first takes nothing, then "b", then "bc", and the final "c" completes the
// match. Earlier stars need no retry, as the latest one can absorb whatever they could have.
bool GlobMatchNoCase(std::string_view p, std::string_view t) {
    // Iterative '*' matching with one backtrack point.
    size_t pi = 0, ti = 0, star = std::string_view::npos, mark = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] != '*' && common::LowerChar(p[pi]) == common::LowerChar(t[ti])) {
            ++pi, ++ti;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ti;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            ti = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    // The whole pattern must be used up; trailing stars were skipped above, so "touch*" also
    // matches plain "touch".
    return pi == p.size();
}

// valid is set only at the very end, so each early return rejects the path. The other fields may
// be partly filled by then and mean nothing unless valid is true.
ParsedPath Parse(std::string_view path) {
    ParsedPath out;
    size_t i = 0;
    if (path.empty()) return out;
    if (path[0] == '<') {
        size_t close = path.find('>');
        // Rejects a missing '>' and the empty layout "<>".
        if (close == std::string_view::npos || close == 1) return out;
        out.device = ParsedPath::DeviceKind::Layout;
        out.deviceText = std::string(path.substr(1, close - 1));
        i = close + 1;
        if (i < path.size() && path[i] == '{') {
            size_t end = path.find('}', i);
            if (end == std::string_view::npos) return out;
            out.deviceUsage = std::string(path.substr(i + 1, end - i - 1));
            i = end + 1;
        }
    } else if (path[0] == '*') {
        out.device = ParsedPath::DeviceKind::Any;
        i = 1;
    } else if (path[0] == '/') {
        size_t end = path.find('/', 1);
        if (end == std::string_view::npos) end = path.size();
        if (end == 1) return out;
        out.device = ParsedPath::DeviceKind::Name;
        out.deviceText = std::string(path.substr(1, end - 1));
        // Left at the next '/', where the component loop expects to start: "/Keyboard/a" gives end
        // = 9, the text "Keyboard", and the loop begins at "/a".
        i = end;
    } else {
        return out;
    }
    // Components, each after a '/'.
    while (i < path.size()) {
        // Anything but a '/' straight after the device part fails here, as in "*foo".
        if (path[i] != '/') return out;
        ++i;
        size_t end = path.find('/', i);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(i, end - i);
        // Doubled and trailing slashes give an empty part and reject the path.
        if (part.empty()) return out;
        Component c;
        // The length check leaves "{}" and "<>" as plain names instead of an empty usage or
        // layout.
        if (part.front() == '{' && part.back() == '}' && part.size() > 2) {
            c.kind = Component::Kind::Usage;
            c.text = std::string(part.substr(1, part.size() - 2));
        } else if (part.front() == '<' && part.back() == '>' && part.size() > 2) {
            c.kind = Component::Kind::Layout;
            c.text = std::string(part.substr(1, part.size() - 2));
        } else {
            c.text = std::string(part);
        }
        out.components.push_back(std::move(c));
        i = end;
    }
    // A device part alone is valid with no components, though Walk then finds nothing.
    out.valid = true;
    return out;
}

bool MatchesComponent(const InputControl& control, const Component& c) {
    switch (c.kind) {
        case Component::Kind::Usage:
            return control.HasUsage(c.text);
        case Component::Kind::Layout:
            // Layouts are compared whole, ignoring case; '*' has no special meaning here or in
            // usages.
            return common::EqualsNoCase(control.layout(), c.text);
        case Component::Kind::Name:
            if (GlobMatchNoCase(c.text, control.name())) return true;
            for (auto& a : control.aliases())
                if (GlobMatchNoCase(c.text, a)) return true;
            return false;
    }
    return false;
}

// Each component descends exactly one level, so a '*' never spans a '/'. Matches are appended to
// out, whose earlier contents stay.
void Walk(InputControl& root, const std::vector<Component>& components,
          std::vector<InputControl*>& out) {
    std::vector<InputControl*> level{&root};
    for (auto& comp : components) {
        std::vector<InputControl*> next;
        for (auto* c : level)
            for (auto* child : c->children())
                if (MatchesComponent(*child, comp)) next.push_back(child);
        level = std::move(next);
        if (level.empty()) return;
    }
    if (components.empty()) return;  // a path names controls, not a bare device
    out.insert(out.end(), level.begin(), level.end());
}

}  // namespace engine::path_detail
