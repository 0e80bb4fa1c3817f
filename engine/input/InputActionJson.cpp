/*
 * Builds an action asset from JSON text, checking it as it goes. FromJson parses the text and
 * hands each map to ReadMap, which creates the map's actions first and then attaches the bindings,
 * because a binding finds its action by name. The first problem stops the reading, and its reason
 * passes back through Fail. The asset under construction is then dropped whole, so a caller gets
 * either a complete asset or null.
 */
#include <nlohmann/json.hpp>

#include "common/Strings.h"
#include "engine/input/ControlPath.h"
#include "engine/input/InputAction.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Returns false every time, so a reader can report and leave in one statement. The error pointer
// may be null.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// Reads an optional string member; false when present with another type.
bool OptString(const json& o, const char* key, std::string& out) {
    auto it = o.find(key);
    // A missing or null member leaves out untouched, so the caller's initial value serves as the
    // default.
    if (it == o.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

bool OptBool(const json& o, const char* key, bool& out) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return true;
    // Only true and false are accepted; the numbers 0 and 1 count as the wrong type.
    if (!it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

bool ParseType(const std::string& s, InputActionType& out) {
    // An empty string is what an absent type leaves behind, so it means Value.
    if (s.empty() || common::EqualsNoCase(s, "Value"))
        out = InputActionType::Value;
    else if (common::EqualsNoCase(s, "Button"))
        out = InputActionType::Button;
    else if (common::EqualsNoCase(s, "PassThrough"))
        out = InputActionType::PassThrough;
    else
        return false;
    return true;
}

// Reads one map into the asset. On failure the asset keeps what was added so far, so the caller
// must discard it.
bool ReadMap(const json& m, InputActionAsset& asset, std::string* error) {
    if (!m.is_object()) return Fail(error, "a map is not an object");
    std::string name;
    if (!OptString(m, "name", name) || name.empty()) return Fail(error, "a map has no name");
    auto* map = asset.AddActionMap(name);
    // The name is known not to be empty here, so null can only mean a duplicate, compared without
    // regard to case.
    if (!map) return Fail(error, "duplicate map \"" + name + "\"");

    if (auto it = m.find("actions"); it != m.end() && !it->is_null()) {
        if (!it->is_array()) return Fail(error, "map \"" + name + "\": actions is not a list");
        for (auto& a : *it) {
            if (!a.is_object())
                return Fail(error, "map \"" + name + "\": an action is not an object");
            std::string aname, type, expected;
            bool initial = false;
            if (!OptString(a, "name", aname) || aname.empty())
                return Fail(error, "map \"" + name + "\": an action has no name");
            if (!OptString(a, "type", type) || !OptString(a, "expectedControlType", expected) ||
                !OptBool(a, "initialStateCheck", initial))
                return Fail(error, "action \"" + aname + "\": a member has the wrong type");
            InputActionType t;
            if (!ParseType(type, t))
                return Fail(error, "action \"" + aname + "\": unknown type \"" + type + "\"");
            // Created without a binding; the bindings list below supplies them.
            auto* action = map->AddAction(aname, t, "", expected);
            if (!action)
                return Fail(error, "map \"" + name + "\": duplicate action \"" + aname + "\"");
            action->initialStateCheck = initial;
        }
    }

    if (auto it = m.find("bindings"); it != m.end() && !it->is_null()) {
        if (!it->is_array()) return Fail(error, "map \"" + name + "\": bindings is not a list");
        // Kept apart from the owner because a composite without an action is allowed: its parts
        // are then accepted and dropped instead of being reported as stray.
        bool inComposite = false;
        InputAction* compositeOwner = nullptr;  // the action of the composite being read
        for (auto& b : *it) {
            if (!b.is_object())
                return Fail(error, "map \"" + name + "\": a binding is not an object");
            InputBinding binding;
            if (!OptString(b, "name", binding.name) || !OptString(b, "path", binding.path) ||
                !OptString(b, "interactions", binding.interactions) ||
                !OptString(b, "processors", binding.processors) ||
                !OptString(b, "groups", binding.groups) ||
                !OptString(b, "action", binding.action) ||
                !OptBool(b, "isComposite", binding.isComposite) ||
                !OptBool(b, "isPartOfComposite", binding.isPartOfComposite))
                return Fail(error, "map \"" + name + "\": a binding member has the wrong type");
            if (binding.isPartOfComposite) {
                if (!inComposite)
                    return Fail(error, "map \"" + name + "\": composite part \"" + binding.name +
                                           "\" without a composite");
                // A part goes to its composite's action, whatever its own action member says. List
                // order is kept, so the parts stay right behind their composite, as
                // InputAction::Resolve needs.
                if (compositeOwner) compositeOwner->AddBinding(std::move(binding));
                continue;
            }
            // Any entry that is not a part ends the composite before it, so a part that follows a
            // plain binding is an error.
            inComposite = binding.isComposite;
            compositeOwner = nullptr;
            if (binding.action.empty()) continue;  // an unassigned binding feeds nothing
            auto* action = map->FindAction(binding.action);
            if (!action)
                return Fail(error, "map \"" + name + "\": binding of unknown action \"" +
                                       binding.action + "\"");
            if (binding.isComposite) compositeOwner = action;
            action->AddBinding(std::move(binding));
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text,
                                                             std::string* error) {
    // With exceptions turned off, bad text gives a discarded value, which is tested next.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        Fail(error, "not a JSON object");
        return nullptr;
    }
    std::string name;
    if (!OptString(root, "name", name)) {
        Fail(error, "name is not a string");
        return nullptr;
    }
    auto asset = std::make_unique<InputActionAsset>(name);
    auto it = root.find("maps");
    // An asset without maps is valid and simply empty, as is one without a name.
    if (it != root.end() && !it->is_null()) {
        if (!it->is_array()) {
            Fail(error, "maps is not a list");
            return nullptr;
        }
        for (auto& m : *it)
            if (!ReadMap(m, *asset, error)) return nullptr;
    }
    return asset;
}

}  // namespace engine
